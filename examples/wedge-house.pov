// A row of little houses built from declared parts: a box with a wedge for
// its roof, and a tower with a pyramid cap. Every house is a reference to
// the same declared object, moved into place.
camera { location <8, 6, -12> look_at <4, 1, 0> }
light_source { <10, 30, -20> color rgb <1, 1, 1> }

#declare House = union {
  box { <0, 0, 0>, <2, 1.5, 3> }
  wedge { <-0.2, 1.5, -0.2>, <2.2, 2.7, 3.2> }
}

#declare Tower = union {
  box { <0, 0, 0>, <1, 3, 1> }
  pyramid { <-0.1, 3, -0.1>, <1.1, 4.5, 1.1> }
}

union {
  object { House }
  object { House translate <3, 0, 0> }
  object { House rotate <0, 90, 0> translate <6, 0, 4> }
  object { Tower translate <-1.5, 0, 1> }
}
