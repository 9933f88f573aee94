// A cube with a spherical hollow in its middle. The cavity's faces point
// into the hole, so the mesh is a closed shell with an inner surface.
camera { location <6, 5, -8> look_at <0, 0, 0> }
light_source { <10, 20, -10> color rgb <1, 1, 1> }

difference {
  box { <-2, -2, -2>, <2, 2, 2> }
  sphere { <0, 0, 0>, 1.5 24 }
}
