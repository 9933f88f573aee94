// A plate drilled by three vertical holes and one horizontal bore that
// crosses them.
camera { location <0, 8, -10> look_at <0, 0, 0> }
light_source { <5, 20, -10> color rgb <1, 1, 1> }

difference {
  box { <-3, -1, -2>, <3, 1, 2> }
  cylinder { <-2, -2, 0>, <-2, 2, 0>, 0.5 }
  cylinder { <0, -2, 0>, <0, 2, 0>, 0.5 }
  cylinder { <2, -2, 0>, <2, 2, 0>, 0.5 }
  cylinder { <-4, 0, 0>, <4, 0, 0>, 0.25 16 }
}
