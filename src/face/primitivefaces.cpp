// Face builders of the primitives. Boxes, pyramids and wedges come from the
// corners of their bounding box; round shapes from bands of faces around the
// Y axis, each face spanning one angular step between two heights, closed by
// discs. All faces run counter-clockwise seen from outside (or from inside
// when outward is clear), which is what the tree construction relies on.

#include "face/primitivefaces.h"

#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

#include "math/mathutil.h"
#include "util/parallelwork.h"

namespace {

// Faces of a solid of revolution from which its bands are made on all cores.
constexpr long PARALLEL_BAND_FACES = 4096;

// Corners of the six box faces, counter-clockwise seen from outside; one bit
// per axis (x = 4, y = 2, z = 1), set for the max coordinate.
constexpr int BOX_CORNERS[6][4] = {
    {0b000, 0b001, 0b011, 0b010}, // -X
    {0b101, 0b100, 0b110, 0b111}, // +X
    {0b000, 0b100, 0b101, 0b001}, // -Y
    {0b110, 0b010, 0b011, 0b111}, // +Y
    {0b100, 0b000, 0b010, 0b110}, // -Z
    {0b001, 0b101, 0b111, 0b011}, // +Z
};

// Row k belongs to row k of BOX_CORNERS, so both tables must keep the same order: -X, +X, -Y, +Y,
// -Z, +Z.
constexpr Vec3 BOX_NORMALS[6] = {
    {-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f},  {0.0f, -1.0f, 0.0f},
    {0.0f, 1.0f, 0.0f},  {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f},
};

// Picks max or min per axis from the bits: 0b101 gives max x, min y, max z.
Vec3 corner(const Bounds& box, int bits)
{
    return {(bits & 4) ? box.max.x : box.min.x, (bits & 2) ? box.max.y : box.min.y,
            (bits & 1) ? box.max.z : box.min.z};
}

// The centre of box face k: the average of its four corners.
Vec3 faceCentre(const Bounds& box, int k)
{
    Vec3 sum;
    for (int i = 0; i < 4; ++i)
        sum += corner(box, BOX_CORNERS[k][i]);
    return sum * 0.25f;
}

Face positionsFace(int faceid, std::initializer_list<Vec3> positions)
{
    Face face = Face::make(faceid);
    FaceImpl& f = face.edit();
    for (const Vec3& p : positions)
        f.addPosition(p);
    return face;
}

Face boxBase(const Bounds& box, int faceid)
{
    const int* c = BOX_CORNERS[2];
    return positionsFace(faceid, {corner(box, c[0]), corner(box, c[1]), corner(box, c[2]),
                                  corner(box, c[3])});
}

// The angle runs from +X towards +Z, so t = -QUARTER_TURN, where bands and discs start counting,
// lies at -Z.
Vec3 circlePoint(double r, double t, double y)
{
    return {static_cast<float>(r * std::cos(t)), static_cast<float>(y),
            static_cast<float>(r * std::sin(t))};
}

bool isZero(double x)
{
    return math::eq(x, 0.0);
}

} // namespace

// Keeps the corner order as given, so the caller decides the winding, and normal has to agree with
// it.
Face faceFromPositions(int faceid, std::span<const Vec3> positions, const Vec3& normal)
{
    std::vector<Vertex> vertices;
    vertices.reserve(positions.size());
    for (const Vec3& p : positions)
        vertices.emplace_back(p, normal, 0.0f, 0.0f);
    return Face::make(faceid, std::move(vertices));
}

FaceList boxFaces(const Bounds& box, int faceid)
{
    FaceList list = FaceList::make();
    FaceListImpl& out = list.edit();
    for (int k = 0; k < 6; ++k) {
        const Vec3 corners[4] = {corner(box, BOX_CORNERS[k][0]), corner(box, BOX_CORNERS[k][1]),
                                 corner(box, BOX_CORNERS[k][2]), corner(box, BOX_CORNERS[k][3])};
        out.add(faceFromPositions(faceid, corners, BOX_NORMALS[k]));
    }
    return list;
}

// Four triangles, in the order -Z, +X, +Z, -X, meet at the centre of the box's top. Swapping a
// side's two base corners would turn it inward.
FaceList pyramidFaces(const Bounds& box, int faceid)
{
    const Vec3 apex = faceCentre(box, 3);
    const float x0 = box.min.x, y0 = box.min.y, z0 = box.min.z;
    const float x1 = box.max.x, z1 = box.max.z;
    FaceList list = FaceList::make();
    FaceListImpl& out = list.edit();
    out.add(boxBase(box, faceid));
    out.add(positionsFace(faceid, {apex, {x1, y0, z0}, {x0, y0, z0}}));
    out.add(positionsFace(faceid, {apex, {x1, y0, z1}, {x1, y0, z0}}));
    out.add(positionsFace(faceid, {apex, {x0, y0, z1}, {x1, y0, z1}}));
    out.add(positionsFace(faceid, {apex, {x0, y0, z0}, {x0, y0, z1}}));
    return list;
}

// The top narrows to a ridge from t0 to t1, along Z at the middle of the x range. The Z ends are
// triangles, the X slopes quads sharing the ridge.
FaceList wedgeFaces(const Bounds& box, int faceid)
{
    const Vec3 top = faceCentre(box, 3);
    const float x0 = box.min.x, y0 = box.min.y, z0 = box.min.z;
    const float x1 = box.max.x, z1 = box.max.z;
    const Vec3 t0(top.x, top.y, z0);
    const Vec3 t1(top.x, top.y, z1);
    FaceList list = FaceList::make();
    FaceListImpl& out = list.edit();
    out.add(boxBase(box, faceid));
    out.add(positionsFace(faceid, {t0, {x1, y0, z0}, {x0, y0, z0}}));
    out.add(positionsFace(faceid, {t1, {x1, y0, z1}, {x1, y0, z0}, t0}));
    out.add(positionsFace(faceid, {t1, {x0, y0, z1}, {x1, y0, z1}}));
    out.add(positionsFace(faceid, {t0, {x0, y0, z0}, {x0, y0, z1}, t1}));
    return list;
}

// Appends one face per segment, or nothing when both radii are zero, the heights match or there
// are fewer than three segments. The winding fits outward when y1 lies below y2; the other way
// round it is reversed.
void bandFaces(int faceid, FaceListImpl& list, double r1, double r2, int segments, double y1,
               double y2, bool outward)
{
    r1 = std::fabs(r1);
    r2 = std::fabs(r2);
    const bool zero1 = isZero(r1);
    const bool zero2 = isZero(r2);
    if ((zero1 && zero2) || isZero(std::fabs(y2 - y1)) || segments < 3)
        return;
    const double step = FULL_TURN / segments;
    const float fy1 = static_cast<float>(y1);
    const float fy2 = static_cast<float>(y2);
    for (int j = 1; j <= segments; ++j) {
        // With 4 segments the first face uses steps 3 and 4 when outward, 1 and 0 when not; which
        // edge comes first is what sets the winding.
        const int h = segments - j;
        const int k1 = outward ? h : j;
        const int k2 = outward ? h + 1 : j - 1;
        const double t1 = k1 * step - QUARTER_TURN;
        const double t2 = k2 * step - QUARTER_TURN;
        Face face = Face::make(faceid);
        FaceImpl& f = face.edit();
        f.addVertex(Vertex(circlePoint(r1, t1, fy1)));
        f.addVertex(Vertex(circlePoint(r2, t1, fy2)));
        // At a zero radius both corners of that edge would coincide, so the second is left out and
        // the quad becomes a triangle.
        if (!zero2)
            f.addVertex(Vertex(circlePoint(r2, t2, fy2)));
        if (!zero1)
            f.addVertex(Vertex(circlePoint(r1, t2, fy1)));
        list.add(std::move(face));
    }
}

Face discFace(int faceid, double radius, int segments, double y, bool up)
{
    Face face = Face::make(faceid);
    // Fewer than three segments make no polygon (and two would be collinear).
    if (segments < 3)
        return face;
    radius = std::fabs(radius);
    const double step = FULL_TURN / segments;
    const float ny = up ? 1.0f : -1.0f;
    // Flips v with the facing: at the first corner, where sn is -1, v is 1 on an upward disc and 0
    // on a downward one.
    const double s = up ? -1.0 : 1.0;
    const float fy = static_cast<float>(y);
    FaceImpl& f = face.edit();
    for (int m = 0; m <= segments; ++m) {
        // The direction of counting makes the winding match ny: 4 segments give k = 4, 3, 2, 1, 0
        // for up. The last step is back at the starting angle, a full turn away.
        const int k = up ? segments - m : m;
        const double t = k * step - QUARTER_TURN;
        const double c = std::cos(t);
        const double sn = std::sin(t);
        Vertex v(circlePoint(radius, t, fy), Vec3(0.0f, ny, 0.0f),
                 static_cast<float>((c + 1.0) * 0.5), static_cast<float>((s * sn + 1.0) * 0.5));
        f.addVertex(v);
    }
    return face;
}

// Tries the plane beforehand: a tiny radius or very many segments can bring the corners so close
// in float that Plane::set throws.
bool discTakesAPlane(double radius, int segments)
{
    if (segments < 3)
        return true;
    radius = std::fabs(radius);
    const double step = FULL_TURN / segments;
    // The first three corners of discFace(..., up = true), which set its plane.
    Vec3 corner[3];
    // Must follow discFace's own angles and order; a change to either has to be made in both
    // places.
    for (int m = 0; m < 3; ++m)
        corner[m] = circlePoint(radius, (segments - m) * step - QUARTER_TURN, 0.0);
    try {
        Plane plane;
        plane.set(corner[0], corner[1], corner[2]);
    } catch (const std::runtime_error&) {
        return false;
    }
    return true;
}

FaceList cylinderFaces(int faceid, double r1, double r2, int segments, double y1, double y2,
                       bool outward)
{
    FaceList list = FaceList::make();
    FaceListImpl& out = list.edit();
    bandFaces(faceid, out, r1, r2, segments, y1, y2, outward);
    // Caps only close a band that exists.
    if (out.empty())
        return list;
    // A cone's zero end gets no cap. On an outward solid the lower disc faces down and the upper
    // one up, hence !outward here and outward below.
    if (!isZero(std::fabs(r1)))
        out.add(discFace(faceid, r1, segments, y1, !outward));
    if (!isZero(std::fabs(r2)))
        out.add(discFace(faceid, r2, segments, y2, outward));
    return list;
}

// Stacks bands of equal height, centred on y = 0, with radii from profile over -1 to 1, and
// appends them to list before the caps.
void revolutionFaces(int faceid, FaceListImpl& list, double radius, double height, int segments,
                     int rings, bool outward, bool caps, const std::function<double(double)>& profile)
{
    if (isZero(std::fabs(height)) || isZero(std::fabs(radius)) || segments < 3 || rings < 1)
        return;
    const double dy = height / rings;
    const double dt = 2.0 / rings;
    const double y0 = -height / 2.0;
    // Each ring's radii at its lower and upper edge.
    std::vector<std::pair<double, double>> radii(static_cast<std::size_t>(rings));
    for (int i = 0; i < rings; ++i) {
        // With 4 rings dt is 0.5, so ring 0 samples -1 and -0.5 when outward, 1 and 0.5 otherwise.
        // Multiplying the index instead of adding up steps gives neighbouring rings identical
        // values on their shared edge.
        const double ta = outward ? i * dt : (rings - i) * dt;
        const double tb = outward ? (i + 1) * dt : (rings - i - 1) * dt;
        radii[static_cast<std::size_t>(i)] = {radius * profile(ta - 1.0), radius * profile(tb - 1.0)};
    }
    const auto band = [&](int i, FaceListImpl& out) {
        const auto [ra, rb] = radii[static_cast<std::size_t>(i)];
        bandFaces(faceid, out, ra, rb, segments, y0 + i * dy, y0 + (i + 1) * dy, outward);
    };
    // 64 segments by 64 rings just reach the limit. profile has already been called for all rings
    // on this thread, so it need not cope with concurrent calls.
    if (static_cast<long>(segments) * rings >= PARALLEL_BAND_FACES && parallelWorkAllowed()) {
        // The bands are independent; joined in ring order they are the same list.
        std::vector<FaceListImpl> bands(static_cast<std::size_t>(rings));
        // Each index writes only to its own list, so the workers need no lock; list itself is
        // touched only after they finish.
        forStretches(bands.size(), 0, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                band(static_cast<int>(i), bands[i]);
        });
        for (FaceListImpl& b : bands)
            list.takeAll(b);
    } else {
        for (int i = 0; i < rings; ++i)
            band(i, list);
    }
    if (caps) {
        const double bottom = radii.front().first;
        const double top = radii.back().second;
        if (!isZero(std::fabs(bottom)))
            list.add(discFace(faceid, bottom, segments, -height / 2.0, !outward));
        if (!isZero(std::fabs(top)))
            list.add(discFace(faceid, top, segments, height / 2.0, outward));
    }
}

// For radius 1 the ring radii are 0 at x = -1, about 0.866 at -0.5 and 1 at 0. fabs keeps rounding
// just past 1 from putting a negative number under the root. With rings = 1 both radii are 0 and
// no band is made.
void sphereFaces(int faceid, FaceListImpl& list, double radius, int segments, int rings,
                 bool outward)
{
    revolutionFaces(faceid, list, radius, 2.0 * radius, segments, rings, outward, true,
                    [](double x) { return std::sqrt(std::fabs(1.0 - x * x)); });
}
