// A closed tetrahedron written with mixed windings, and an open mesh.
#version 3.7;
mesh2 {
  vertex_vectors { 4, <0, 0, 0>, <1, 0, 0>, <0, 1, 0>, <0, 0, 1> }
  face_indices { 4, <0, 1, 2>, <0, 1, 3>, <0, 3, 2>, <1, 2, 3> }
}
mesh {
  triangle { <2, 0, 0>, <3, 0, 0>, <2, 1, 0> }
  triangle { <2, 0, 0>, <3, 0, 0>, <2, 0, 1> }
}
