// One of each converted shape, with the modifiers that place them.
#version 3.7;
#declare Size = 0.5;
#macro Post(P) cylinder { P, P + y * 2, 0.2 } #end
union {
  box { <-1, -1, -1>, <1, 1, 1> rotate <0, 30, 0> }
  sphere { <0, 3, 0>, 1 }
  cone { <6, -1, 0>, 1, <6, 1, 0>, 0.2 open }
  torus { 1.5, 0.4 translate <0, 0, 4> }
  #for (I, 0, 2)
    Post(<-4, -1, I * 1.5>)
  #end
  lathe { linear_spline 4, <0.5, 0>, <1.2, 0>, <1.2, 1>, <0.5, 1> translate <3, -1, 4> }
  prism { linear_sweep linear_spline -1, 0, 4, <5, 3>, <7, 3>, <7, 5>, <5, 5> }
  superellipsoid { <0.5, 0.5> scale Size translate <-2, 0, -3> }
  texture { pigment { rgb <1, 0.5, 0> } }
}
