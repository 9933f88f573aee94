// Overlapping spheres of several resolutions with a cylinder through them.
difference {
  union {
    sphere { <0, 0, 0>, 1 }
    sphere { <0.8, 0.3, 0>, 0.9 20 }
    sphere { <-0.7, 0.2, 0.4>, 0.8 8 }
  }
  cylinder { <0, -2, 0>, <0, 2, 0>, 0.3 24 }
  box { <-2, -2, -2>, <2, -0.6, 2> }
}
