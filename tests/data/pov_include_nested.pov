// Relative include paths are resolved against the working directory.
#include "pov_include_ball.pov"
sphere { <5,0,0>, 1 }
