// A scene near the bottom of the size range built as written: a quarter-unit
// block with a cavity and a wedge on top.
difference {
  union {
    box { <-0.25, -0.1, -0.15>, <0.25, 0.1, 0.15> }
    wedge { <-0.2, 0.1, -0.15>, <0.2, 0.25, 0.15> }
  }
  sphere { <0, 0, 0>, 0.08 12 }
  inverse { box { <-0.3, -0.3, -0.12>, <0.3, 0.3, 0.3> } }
}
