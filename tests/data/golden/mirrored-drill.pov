// A drilled block mirrored in x and y, with a cone countersink.
difference {
  box { <-3, -1, -2>, <3, 1, 2> }
  cylinder { <-2, -2, 0>, <-2, 2, 0>, 0.5 }
  cylinder { <0, -2, 0>, <0, 2, 0>, 0.5 12 }
  cone { <2, 1.2, 0>, 0.9, <2, -0.5, 0>, 0.2 }
  scale <-1, -1, 1>
}
