// A declaration and one solid, for the include tests.
#declare Ball = sphere { <0,0,0>, 2 }
box { <0,0,0>, <1,1,1> }
