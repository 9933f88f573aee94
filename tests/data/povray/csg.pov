// Difference, intersection, inverse, clipped_by and a plane as half-space.
#version 3.7;
#declare Cut = sphere { 0, 1.3 };
difference {
  box { -1, 1 }
  object { Cut inverse }
  cylinder { -2 * x, 2 * x, 0.4 }
}
intersection {
  sphere { <4, 0, 0>, 1.2 }
  plane { y, 0.3 }
}
sphere { <0, 0, 4>, 1 clipped_by { box { <-2, -2, 3.5>, <2, 2, 6> } } }
