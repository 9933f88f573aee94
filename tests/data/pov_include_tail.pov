sphere { <0,0,0>, 1 }
union {
  #declare Inner = box { <0,0,0>, <1,2,3> }
  bogus
}
box { <0,0,0>, <1,1,1> }
