#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "face/faceball.h"
#include "face/sharedhandle.h"
#include "face/triangle.h"
#include "math/bounds.h"
#include "math/mathutil.h"
#include "math/matrixpair.h"
#include "math/plane.h"
#include "math/vec3.h"
#include "math/vertex.h"

// Result of classifying a face (or a face list) against a plane.
enum Classification : int {
    CLASS_POSITIVE = 0, // at least one vertex positive, none negative
    CLASS_NEGATIVE = 1, // at least one vertex negative, none positive
    CLASS_SPANNING = 2, // vertices on both sides
    CLASS_COPLANAR = 3, // every vertex within tolerance of the plane, or no vertices
    CLASS_EMPTY = 4,    // lists only: no faces
};

class Face;

// A planar convex polygon: its oriented plane, an integer tag and its vertices,
// counter-clockwise seen from the positive side of the plane. Shared through
// Face handles with an intrusive count; a face that another holder may see is
// never changed in place (holders change a private copy, see Face::detach).
class FaceImpl {
public:
    explicit FaceImpl(int faceid = 0);
    // With at least 3 vertices the plane is set from the first three positions
    // (throws "PlaneT::set() : vertices are invalid" when they are collinear).
    FaceImpl(int faceid, std::vector<Vertex> vertices);
    // Takes the plane as given; computes nothing.
    FaceImpl(int faceid, std::vector<Vertex> vertices, const Plane& plane);
    // Same plane, faceid and vertices; the copy is unshared (refcount 0).
    FaceImpl(const FaceImpl& other);
    FaceImpl& operator=(const FaceImpl&) = delete;
    ~FaceImpl();

    FaceImpl* clone() const { return new FaceImpl(*this); }

    // ---- fields ----
    const Plane& plane() const { return plane_; }
    int faceid() const { return faceid_; }
    // Holders beyond the first: 0 means exactly one holder.
    int refcount() const { return refcount_.value(); }
    const std::vector<Vertex>& vertices() const { return vertices_; }
    const Vertex& vertex(std::size_t i) const { return vertices_[i]; }
    std::size_t vertexCount() const { return vertices_.size(); }
    std::size_t size() const { return vertices_.size(); }
    bool isValid() const { return vertices_.size() >= 3; }
    // Fewer than three corners apart (positions compared exactly): the face
    // has shrunk to a segment or a point, as a split's piece does whose
    // crossing snapped onto the corner beside it.
    bool isCollapsed() const;

    // ---- building (only on a face nobody else holds) ----
    // Appends; the third vertex sets the plane from the first three positions.
    void addVertex(const Vertex& vertex);
    void addPosition(const Vec3& p);
    void addPositions(const std::vector<Vec3>& positions);
    void setFaceId(int faceid);
    void setPlane(const Plane& plane);

    // ---- queries ----
    float area() const;
    // The splitting score: sum of the squared cross-product lengths of the fan
    // triangles (no square root, no factor 0.5). Worked out once: a
    // construction asks for it at every level of the tree.
    float areaWeight() const;
    Bounds bounds() const;
    Classification classify(const Plane& plane) const;
    // Side by majority of the vertices; ZERO for a face in the plane or a tie.
    math::Sign planeside(const Plane& plane) const;
    // Some edge leaves the plane's one side and ends on the plane or beyond it.
    bool crosses(const Plane& plane) const;
    // planeside, unless the face crosses the plane (crossing true, ZERO
    // returned): the two answers at the cost of one.
    math::Sign sideUnlessCrossing(const Plane& plane, bool& crossing) const;
    // The first edge from index start on that crosses the plane (edge a runs
    // from vertex a to vertex a+1, the last one back to vertex 0): its index,
    // with the crossing vertex and the side of vertex a; -1 when there is none.
    int findCrossing(int start, const Plane& plane, Vertex& crossing, math::Sign& side) const;
    // Point inside or on the boundary (edge tests against the face's normal).
    bool containsPoint(const Vec3& p) const;
    // Same plane within tolerance and every vertex of other inside this face.
    bool contains(const FaceImpl& other) const;

    // ---- changes (only on a face nobody else holds) ----
    // Reverses the vertex order and negates the plane.
    void flip();
    // Positions as points, normals as directions through pair.forward; the
    // plane through the pair (inverse, renormalised).
    void transform(const MatrixPair& pair);

    // Cuts the face by a plane. On success returns the second piece, sets
    // first to the first piece and side to the side of the first piece; both
    // pieces keep this face's plane, faceid and vertex order. Returns null and
    // leaves side and first untouched when the face is not cut (it touches
    // the plane or lies on one side), and returns null with first set to null
    // when a piece would have fewer than 3 vertices. This face is unchanged.
    Face split(const Plane& plane, math::Sign& side, Face& first) const;

    // ---- output ----
    // Appends the fan (v0, vi, vi+1), i = 1 .. n-2.
    void triangulate(std::vector<Triangle>& triangles) const;
    // Appends the face as a <face> element (its plane, then one <point> per
    // vertex) with every line indented by two spaces per depth level.
    void writeXml(std::string& text, int depth) const;
    // Appends the <plane .../> line of a plane at the given depth; the tree
    // dump writes its nodes' planes the same way.
    static void writeXmlPlane(std::string& text, const Plane& plane, int depth);

private:
    // planeside and crosses past the ball's quick answer.
    math::Sign sideByVertices(const Plane& plane) const;
    bool crossesByVertices(const Plane& plane) const;

    friend class Face;
    friend class SharedHandleT<FaceImpl>;
    void assertUnshared(const char* message) const;

    Plane plane_;
    std::int32_t faceid_ = 0;
    RefCount refcount_;
    // areaWeight once known, else NaN; any thread may fill it in, always
    // with the same value.
    mutable std::atomic<float> weight_;
    FaceBall ball_;
    std::vector<Vertex> vertices_;
};

template <>
void SharedHandleT<FaceImpl>::destroy(FaceImpl* p) noexcept;

// Shared handle to a FaceImpl (or null). Copying a handle adds a holder,
// releasing one removes it; the last release destroys the face. Access
// through the handle is read-only: changes go through detach(), which gives
// the handle a private copy first.
class Face : public SharedHandleT<FaceImpl> {
public:
    using SharedHandleT::SharedHandleT;

    // A new face, adopted.
    template <class... Args>
    static Face make(Args&&... args)
    {
        return Face(new FaceImpl(std::forward<Args>(args)...));
    }

    // Replaces this handle's face by a fresh copy (always, shared or not) and
    // returns it for changing; other holders keep the old face.
    FaceImpl& detach();
    // Write access to a face only this handle holds (a face still being
    // built); asserts that it is not shared.
    FaceImpl& edit();

    // Copy-on-write changes.
    void flip() { detach().flip(); }
    void transform(const MatrixPair& pair) { detach().transform(pair); }
    void setFaceId(int faceid) { detach().setFaceId(faceid); }
};
