// Four overlapping spheres fused into one solid: the surfaces inside the
// others are removed.
camera { location <0, 3, -8> look_at <0, 0, 0> }
light_source { <0, 20, -20> color rgb <1, 1, 1> }

union {
  sphere { <0, 0, 0>, 1.2 }
  sphere { <1.5, 0, 0>, 1 }
  sphere { <-1.5, 0, 0>, 1 }
  sphere { <0, 1.4, 0>, 0.8 20 }
  rotate <0, 30, 0>
}
