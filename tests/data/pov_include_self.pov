// Includes itself by a path relative to the working directory.
#include "pov_include_self.pov"
