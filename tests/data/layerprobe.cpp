// Compiled by the layer checks: a file that includes a csg header. Seen
// from the space layer it must not compile; seen from csg it must.
#include "csg/csgobject.h"
