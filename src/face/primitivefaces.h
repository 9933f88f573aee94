#pragma once

#include <functional>
#include <span>

#include "face/facelist.h"
#include "math/bounds.h"
#include "math/vec3.h"

// Closed, outward-facing surfaces of convex faces for the solid primitives,
// in their local frame. Every face carries the faceid passed in. Angles are
// measured in the x-z plane: angle t on a circle of radius r at height y is
// (r cos t, y, r sin t).

inline constexpr double FULL_TURN = 6.283185307179586;
inline constexpr double QUARTER_TURN = 1.5707963267948966;

// A face with the given positions, vertex normal and texture coordinates
// (0, 0); its plane comes from the first three positions.
Face faceFromPositions(int faceid, std::span<const Vec3> positions, const Vec3& normal);

// The six faces -X, +X, -Y, +Y, -Z, +Z of a box, with their normals as vertex normals.
FaceList boxFaces(const Bounds& box, int faceid);
// Base (the -Y face) and four sides meeting at the centre of the top.
FaceList pyramidFaces(const Bounds& box, int faceid);
// Base and four sides of a prism whose ridge runs along Z over the middle of the top.
FaceList wedgeFaces(const Bounds& box, int faceid);

// Appends a band of `segments` faces around the Y axis from radius r1 at
// height y1 to radius r2 at y2 (triangles where a radius is zero); facing
// away from the axis when outward (for y2 > y1). Adds nothing for two zero
// radii, equal heights or fewer than 3 segments.
void bandFaces(int faceid, FaceListImpl& list, double r1, double r2, int segments, double y1,
               double y2, bool outward);
// A flat disc of segments + 1 vertices (the first and last coincide), facing
// +Y when up, else -Y. Fewer than 3 segments give a face without vertices.
Face discFace(int faceid, double radius, int segments, double y, bool up);
// Whether discFace at this radius takes a plane from its corners (far too
// small a disc does not), found without making the face.
bool discTakesAPlane(double radius, int segments);
// A band with a cap at each end whose radius is not zero.
FaceList cylinderFaces(int faceid, double r1, double r2, int segments, double y1, double y2,
                       bool outward);
// Appends `rings` bands stacked evenly from -height/2 to height/2, the radius
// at each ring boundary being radius * profile(s), s running from -1 at the
// bottom to +1 at the top (reversed when outward is clear); with caps, discs
// close the ends whose radius is not zero.
void revolutionFaces(int faceid, FaceListImpl& list, double radius, double height, int segments,
                     int rings, bool outward, bool caps, const std::function<double(double)>& profile);
// A sphere centred on the origin with its poles on the Y axis.
void sphereFaces(int faceid, FaceListImpl& list, double radius, int segments, int rings,
                 bool outward);
