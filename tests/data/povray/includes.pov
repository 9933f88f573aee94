// Reads a file beside the scene and one from an include path.
#version 3.7;
#include "beside.inc"
#include "elsewhere.inc"
object { Beside }
object { Elsewhere translate y * 3 }
