// A declared ring of spheres placed three times, rotated and mirrored.
#declare R = 0.6
#declare Ring = union {
  sphere { <1, 0, 0>, R 12 }
  sphere { <0, 0, 1>, R 12 }
  sphere { <-1, 0, 0>, R 12 }
  sphere { <0, 0, -1>, R 12 }
}
union {
  object { Ring }
  object { Ring rotate <90, 0, 0> translate <0, 1.5, 0> }
  object { Ring scale <1, 1, -1> rotate <0, 45, 0> translate <3, 0, 0> }
}
