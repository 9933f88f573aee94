// A face is a convex polygon with its plane. The split walks the edges in
// order: the first edge that leaves one side of the cutting plane (ending on
// the plane or beyond it) gives the crossing V1 after vertex v[b]; the next
// such edge after it, leaving the other side, gives V2 after v[d]. The piece
// on v[b]'s side is v[b], V1, V2, v[d+1] .. v[b-1]; the other piece is V2, V1,
// v[b+1] .. v[d]. A crossing that coincides with the vertex it follows or
// precedes is not repeated; nothing else is merged. Both pieces keep the
// parent's plane, tag and vertex order, so their orientation is the parent's.

#include "face/faceimpl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "util/assertion.h"
#include "util/formatstring.h"
#include "util/memoryguard.h"
#include "util/objectcounts.h"
#include "util/textutil.h"

namespace {

LiveObjectCounter& faceCounter()
{
    static LiveObjectCounter& counter = ObjectCounts::counter("FaceImpl");
    return counter;
}

} // namespace

// Each constructor registers itself last, so a constructor that throws (a
// plane that cannot be set) leaves the counts as they were.
namespace {
constexpr float UNKNOWN_WEIGHT = std::numeric_limits<float>::quiet_NaN();
}

FaceImpl::FaceImpl(int faceid) : faceid_(faceid), weight_(UNKNOWN_WEIGHT)
{
    MemoryGuard::check();
    ObjectCounts::created(faceCounter());
}

FaceImpl::FaceImpl(int faceid, std::vector<Vertex> vertices)
    : faceid_(faceid), weight_(UNKNOWN_WEIGHT), vertices_(std::move(vertices))
{
    if (vertices_.size() >= 3)
        plane_.set(vertices_[0].position(), vertices_[1].position(), vertices_[2].position());
    MemoryGuard::check();
    ObjectCounts::created(faceCounter());
}

FaceImpl::FaceImpl(int faceid, std::vector<Vertex> vertices, const Plane& plane)
    : plane_(plane), faceid_(faceid), weight_(UNKNOWN_WEIGHT), vertices_(std::move(vertices))
{
    MemoryGuard::check();
    ObjectCounts::created(faceCounter());
}

FaceImpl::FaceImpl(const FaceImpl& other)
    : plane_(other.plane_), faceid_(other.faceid_), weight_(other.weight_.load(std::memory_order_relaxed)),
      ball_(other.ball_), vertices_(other.vertices_)
{
    MemoryGuard::check();
    ObjectCounts::created(faceCounter());
}

FaceImpl::~FaceImpl()
{
    ObjectCounts::destroyed(faceCounter());
}

void FaceImpl::assertUnshared(const char* message) const
{
    FF_ASSERT(refcount_.unshared(), message);
}

void FaceImpl::addVertex(const Vertex& vertex)
{
    assertUnshared("FaceImpl::addVertex() : face is shared");
    vertices_.push_back(vertex);
    weight_.store(UNKNOWN_WEIGHT, std::memory_order_relaxed);
    ball_.forget();
    if (vertices_.size() == 3)
        plane_.set(vertices_[0].position(), vertices_[1].position(), vertices_[2].position());
}

void FaceImpl::addPosition(const Vec3& p)
{
    addVertex(Vertex(p));
}

void FaceImpl::addPositions(const std::vector<Vec3>& positions)
{
    for (const Vec3& p : positions)
        addPosition(p);
}

void FaceImpl::setFaceId(int faceid)
{
    assertUnshared("FaceImpl::setFaceId() : face is shared");
    faceid_ = faceid;
}

void FaceImpl::setPlane(const Plane& plane)
{
    assertUnshared("FaceImpl::setPlane() : face is shared");
    plane_ = plane;
}

float FaceImpl::area() const
{
    const std::size_t n = vertices_.size();
    if (n < 3)
        return 0.0f;
    const Vec3 p0 = vertices_[0].position();
    float sum = 0.0f;
    for (std::size_t i = 1; i + 1 < n; ++i)
        sum += 0.5f * length(cross(vertices_[i].position() - p0, vertices_[i + 1].position() - p0));
    return sum;
}

float FaceImpl::areaWeight() const
{
    const float known = weight_.load(std::memory_order_relaxed);
    if (!std::isnan(known))
        return known;
    const std::size_t n = vertices_.size();
    if (n < 3)
        return 0.0f;
    const Vec3 p0 = vertices_[0].position();
    float sum = 0.0f;
    for (std::size_t i = 1; i + 1 < n; ++i)
        sum += lengthSquared(cross(vertices_[i].position() - p0, vertices_[i + 1].position() - p0));
    // A NaN weight is simply worked out again next time.
    weight_.store(sum, std::memory_order_relaxed);
    return sum;
}

bool FaceImpl::isCollapsed() const
{
    const std::size_t n = vertices_.size();
    std::size_t corners = 0;
    for (std::size_t i = 0; i < n && corners < 3; ++i) {
        const Vertex& a = vertices_[i];
        const Vertex& b = vertices_[i + 1 == n ? 0 : i + 1];
        if (a.x != b.x || a.y != b.y || a.z != b.z)
            ++corners;
    }
    return corners < 3;
}

Bounds FaceImpl::bounds() const
{
    Bounds box;
    for (const Vertex& v : vertices_)
        box.add(v.position());
    return box;
}

Classification FaceImpl::classify(const Plane& plane) const
{
    switch (ball_.side(plane, vertices_)) {
    case 1: return CLASS_POSITIVE;
    case -1: return CLASS_NEGATIVE;
    default: break;
    }
    bool negative = false;
    bool positive = false;
    for (const Vertex& v : vertices_) {
        const math::Sign s = plane.side(v.position());
        if (s == math::NEGATIVE)
            negative = true;
        else if (s == math::POSITIVE)
            positive = true;
        if (negative && positive)
            return CLASS_SPANNING;
    }
    if (negative)
        return CLASS_NEGATIVE;
    if (positive)
        return CLASS_POSITIVE;
    return CLASS_COPLANAR;
}

math::Sign FaceImpl::planeside(const Plane& plane) const
{
    // A face whose ball lies clearly on one side has every vertex there.
    switch (ball_.side(plane, vertices_)) {
    case 1: return math::POSITIVE;
    case -1: return math::NEGATIVE;
    default: break;
    }
    return sideByVertices(plane);
}

math::Sign FaceImpl::sideUnlessCrossing(const Plane& plane, bool& crossing) const
{
    // crosses and planeside, with the ball asked once.
    crossing = false;
    switch (ball_.side(plane, vertices_)) {
    case 1: return math::POSITIVE;
    case -1: return math::NEGATIVE;
    default: break;
    }
    if (crossesByVertices(plane)) {
        crossing = true;
        return math::ZERO;
    }
    return sideByVertices(plane);
}

math::Sign FaceImpl::sideByVertices(const Plane& plane) const
{
    bool negative = false;
    bool positive = false;
    for (const Vertex& v : vertices_) {
        const double val = plane.distance(v.position());
        const math::Sign s = math::sign(val);
        if (s == math::NEGATIVE)
            negative = true;
        else if (s == math::POSITIVE)
            positive = true;
        else
            FF_ASSERT(math::eq(val, 0.0), "FaceImpl::planeside() : val != 0.0");
    }
    if (!negative)
        return positive ? math::POSITIVE : math::ZERO;
    if (!positive)
        return math::NEGATIVE;

    int negatives = 0;
    int positives = 0;
    for (const Vertex& v : vertices_) {
        const double val = plane.distance(v.position());
        const math::Sign s = math::sign(val);
        if (s == math::NEGATIVE)
            ++negatives;
        else if (s == math::POSITIVE)
            ++positives;
        else
            FF_ASSERT(math::eq(val, 0.0), "FaceImpl::planeside() : val != 0.0");
    }
    if (positives < negatives)
        return math::NEGATIVE;
    if (positives > negatives)
        return math::POSITIVE;
    return math::ZERO;
}

int FaceImpl::findCrossing(int start, const Plane& plane, Vertex& crossing, math::Sign& side) const
{
    const int n = static_cast<int>(vertices_.size());
    for (int a = start < 0 ? 0 : start; a < n; ++a) {
        const Vertex& va = vertices_[a];
        const Vertex& vb = vertices_[a + 1 == n ? 0 : a + 1];
        Vec3 point;
        const math::Sign s = plane.intersectSegment(va.position(), vb.position(), point);
        if (s != math::ZERO) {
            crossing = interpolateAt(point, va, vb);
            side = s;
            return a;
        }
    }
    return -1;
}

bool FaceImpl::crosses(const Plane& plane) const
{
    // findCrossing (0, ...) != -1 without building the crossing vertex: the
    // partition tests ask this of every face and only need the answer. No
    // edge crosses when every vertex lies clearly on one side. Otherwise each
    // vertex's side is found once and the edges are judged as the segment test
    // judges them: from a vertex off the plane, one ending in it crosses, and
    // one ending on the other side crosses where the line meets the plane.
    if (ball_.side(plane, vertices_) != 0)
        return false;
    return crossesByVertices(plane);
}

bool FaceImpl::crossesByVertices(const Plane& plane) const
{
    const std::size_t n = vertices_.size();
    if (n == 0)
        return false;
    const math::Sign first = plane.side(vertices_[0].position());
    math::Sign s0 = first;
    for (std::size_t a = 0; a < n; ++a) {
        const bool last = a + 1 == n;
        const math::Sign s1 = last ? first : plane.side(vertices_[a + 1].position());
        if (s0 != math::ZERO && s1 != s0) {
            if (s1 == math::ZERO)
                return true;
            Vec3d point;
            if (plane.intersectLine(vertices_[a].position(), vertices_[last ? 0 : a + 1].position(), point))
                return true;
        }
        s0 = s1;
    }
    return false;
}

Face FaceImpl::split(const Plane& plane, math::Sign& side, Face& first) const
{
    const int n = static_cast<int>(vertices_.size());
    Vertex v1;
    math::Sign sv1 = math::ZERO;
    const int b = findCrossing(0, plane, v1, sv1);
    if (b == -1)
        return Face();
    FF_ASSERT(sv1 != math::ZERO, "FaceImpl::split() : sv1 == math::ZERO");

    Vertex v2;
    math::Sign sv2 = math::ZERO;
    const int d = findCrossing(b + 1 == n ? 0 : b + 1, plane, v2, sv2);
    if (d == -1 || sv2 == sv1)
        return Face();
    side = sv1;

    const auto next = [n](int i) { return i + 1 == n ? 0 : i + 1; };
    const int afterD = next(d);
    const int afterB = next(b);

    // The piece on the side of v[b].
    std::vector<Vertex> q;
    q.reserve(static_cast<std::size_t>(n) + 2);
    q.push_back(vertices_[b]);
    if (!(vertices_[b].position() == v1.position()))
        q.push_back(v1);
    q.push_back(v2);
    for (int i = afterD; i != b; i = next(i))
        q.push_back(vertices_[i]);

    // The other piece.
    std::vector<Vertex> r;
    r.reserve(static_cast<std::size_t>(n) + 2);
    r.push_back(v2);
    r.push_back(v1);
    if (!(v1.position() == vertices_[afterB].position()))
        r.push_back(vertices_[afterB]);
    for (int i = next(afterB); i != afterD; i = next(i))
        r.push_back(vertices_[i]);

    // Both pieces exist before first is assigned: first may be the very
    // handle that holds this face.
    Face piece(new FaceImpl(faceid_, std::move(q), plane_));
    Face second(new FaceImpl(faceid_, std::move(r), plane_));
    if (piece->isValid() && second->isValid()) {
        first = std::move(piece);
        return second;
    }
    first.reset();
    return Face();
}

void FaceImpl::flip()
{
    assertUnshared("FaceImpl::flip() : face is shared");
    std::reverse(vertices_.begin(), vertices_.end());
    weight_.store(UNKNOWN_WEIGHT, std::memory_order_relaxed);
    plane_ = Plane(-plane_.a, -plane_.b, -plane_.c, -plane_.d);
}

void FaceImpl::transform(const MatrixPair& pair)
{
    assertUnshared("FaceImpl::transform() : face is shared");
    // The plane first: it is the step that can fail, and then nothing has changed.
    const Plane plane = plane_.transformed(pair);
    for (Vertex& v : vertices_)
        v = transformVertex(v, pair.forward);
    // A mirror carries the plane correctly but turns the winding around; put
    // it back so the polygon stays counter-clockwise seen from its normal.
    if (determinant3(pair.forward) < 0.0)
        std::reverse(vertices_.begin(), vertices_.end());
    plane_ = plane;
    weight_.store(UNKNOWN_WEIGHT, std::memory_order_relaxed);
    ball_.forget();
}

bool FaceImpl::containsPoint(const Vec3& p) const
{
    const std::size_t n = vertices_.size();
    const Vec3 normal = plane_.normal();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 a = vertices_[i].position();
        const Vec3 b = vertices_[i + 1 == n ? 0 : i + 1].position();
        const float e = dot(cross(b - a, p - a), normal);
        if (e < -math::EPSILON_FLOAT * (std::fabs(e) + 1.0f))
            return false;
    }
    return true;
}

bool FaceImpl::contains(const FaceImpl& other) const
{
    if (!isValid() || !other.isValid() || !(plane_ == other.plane_))
        return false;
    for (const Vertex& v : other.vertices_)
        if (!containsPoint(v.position()))
            return false;
    return true;
}

void FaceImpl::triangulate(std::vector<Triangle>& triangles) const
{
    const std::size_t n = vertices_.size();
    if (n < 3)
        return;
    for (std::size_t i = 1; i + 1 < n; ++i)
        triangles.push_back(Triangle{vertices_[0], vertices_[i], vertices_[i + 1]});
}

void FaceImpl::writeXmlPlane(std::string& text, const Plane& plane, int depth)
{
    text += indentLines(formatString("<plane a=\"%.3f\" b=\"%.3f\" c=\"%.3f\" d=\"%.3f\" />\n",
                                     double(plane.a), double(plane.b), double(plane.c),
                                     double(plane.d)),
                        "  ", depth);
}

void FaceImpl::writeXml(std::string& text, int depth) const
{
    text += indentLines(formatString("<face faceid=\"%d\" vertices=\"%d\">\n", int(faceid_),
                                     int(vertices_.size())),
                        "  ", depth);
    writeXmlPlane(text, plane_, depth + 1);
    for (const Vertex& v : vertices_)
        text += indentLines(formatString("<point x=\"%.3f\" y=\"%.3f\" z=\"%.3f\" />\n", double(v.x),
                                         double(v.y), double(v.z)),
                            "  ", depth + 1);
    text += indentLines("</face>\n", "  ", depth);
}

FaceImpl& Face::detach()
{
    FF_ASSERT(p_ != nullptr, "Face::detach() : face is null");
    FaceImpl* copy = new FaceImpl(*p_);
    release();
    p_ = copy;
    return *copy;
}

FaceImpl& Face::edit()
{
    FF_ASSERT(p_ != nullptr, "Face::edit() : face is null");
    FF_ASSERT(p_->refcount_.unshared(), "Face::edit() : face is shared");
    return *p_;
}

template <>
void SharedHandleT<FaceImpl>::destroy(FaceImpl* p) noexcept
{
    delete p;
}
