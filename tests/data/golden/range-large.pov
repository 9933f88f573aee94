// A scene near the top of the size range built as written: a slab 60 units
// wide drilled through and capped by a mirrored pyramid.
union {
  difference {
    box { <-30, -2, -10>, <30, 2, 10> }
    cylinder { <-20, -3, 0>, <-20, 3, 0>, 4 }
    cylinder { <20, -3, 0>, <20, 3, 0>, 4 }
    sphere { <0, 2, 0>, 6 }
  }
  pyramid { <-5, 0, -5>, <5, 6, 5> scale <1, -1, 1> translate <0, -2, 0> }
}
