// Shapes that cannot be meshed are reported, the rest is converted.
#version 3.7;
#declare Blobby = blob { threshold 0.5 sphere { 0, 1, 1 } };
box { -1, 1 }
isosurface { function { x * x + y * y + z * z - 1 } }
disc { 0, y, 1 }
object { Blobby }
