#pragma once

#include <vector>

#include "face/facelist.h"
#include "face/triangle.h"

// The triangles of a converted scene, in the order they were appended. A plain
// sequence so that faces and face lists triangulate straight into it.
using Mesh = std::vector<Triangle>;

// Appends the fan triangles of every face of the list, in list order.
void appendTriangles(const FaceListImpl& faces, Mesh& mesh);
