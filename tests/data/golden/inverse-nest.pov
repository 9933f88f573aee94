// Nested groups with inverse: a box with a wedge removed through an
// intersection with the complement, then merged with a mirrored pyramid.
union {
  intersection {
    box { <0, 0, 0>, <4, 2, 3> }
    inverse { wedge { <1, 1, -1>, <3, 3, 4> } }
  }
  merge {
    pyramid { <0, 2, 0>, <2, 3, 2> scale <1, -1, 1> translate <0, 4, 0> }
    sphere { <3, 2, 2>, 0.8 10 }
  }
}
