#include "math/plane.h"

// The whole of PlaneT lives in its header so the side tests inline; this
// instantiation checks every member of the instance the system uses compiles.
template struct PlaneT<float>;
