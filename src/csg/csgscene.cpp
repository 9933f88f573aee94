// Building a whole scene where the one tolerance is meaningful.
//
// Every geometric decision compares against a fixed tolerance (about 7.6e-6,
// absolute below 1, relative above), while coordinates are stored in single
// precision. Far from 1 that goes wrong: past a few tens of units the
// rounding of a stored coordinate outgrows the tolerance (meshes crack), and
// below a few tenths the tolerance swallows real features (faces vanish or
// cannot be made). So every frame in which decisions are made is put at a
// sound size by a power of two before any tree is built: a primitive's own
// frame (its faces and first tree), and each group's frame (its merges). A
// power of two scales every float and every product exactly, so the solid is
// the scene's own and the same in every unit; only the decisions change, and
// they become sound. A frame already inside the range is left as it is, so a
// scene that lies within it converts byte for byte as before.
//
// The scaling is applied to the object model before the build: an object
// made at 2^j times its own frame has its lengths (parameters, or its
// children's) and its translations multiplied by 2^j, and a uniform scale
// after its own transformations takes its tree back to its parent's scale;
// the scene's own such scale brings the finished tree back to the unit
// written. Rotations and scale factors stay as they are.
#include "csg/csgscene.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "csg/csgcone.h"
#include "csg/csgcylinder.h"
#include "csg/csgpolyhedron.h"
#include "csg/csgref.h"
#include "csg/csgsphere.h"
#include "face/primitivefaces.h"
#include "math/mathutil.h"
#include "util/formatstring.h"

namespace {

// An axis-aligned box in double precision; empty until something is added.
// It keeps apart the parts that size frames and all parts, which the range
// check measures.
struct Box {
    double lo[3] = {INFINITY, INFINITY, INFINITY};
    double hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    double allLo[3] = {INFINITY, INFINITY, INFINITY};
    double allHi[3] = {-INFINITY, -INFINITY, -INFINITY};
    bool unknown = false;  // nested too deep to measure
    bool overflow = false; // a corner left the numbers

    void add(const double p[3])
    {
        addTo(lo, hi, p);
        addTo(allLo, allHi, p);
    }
    void add(const Box& other)
    {
        unknown = unknown || other.unknown;
        overflow = overflow || other.overflow;
        if (!other.empty()) {
            addTo(lo, hi, other.lo);
            addTo(lo, hi, other.hi);
        }
        if (other.allLo[0] <= other.allHi[0]) {
            addTo(allLo, allHi, other.allLo);
            addTo(allLo, allHi, other.allHi);
        }
    }
    bool empty() const { return lo[0] > hi[0]; }

    // No extent, but the flags and the reach of the box it stands for.
    static Box outOfSight(const Box& box)
    {
        Box out;
        out.unknown = box.unknown;
        out.overflow = box.overflow;
        std::copy(box.allLo, box.allLo + 3, out.allLo);
        std::copy(box.allHi, box.allHi + 3, out.allHi);
        return out;
    }

    // The box around this one's corners carried through m.
    Box transformed(const Matrix4& m) const
    {
        Box out;
        out.unknown = unknown;
        out.overflow = overflow;
        const auto carry = [&](const double* l, const double* h, double* outLo, double* outHi) {
            if (l[0] > h[0])
                return;
            for (int corner = 0; corner < 8; ++corner) {
                const double p[3] = {(corner & 1) ? h[0] : l[0], (corner & 2) ? h[1] : l[1], (corner & 4) ? h[2] : l[2]};
                double q[3];
                for (int c = 0; c < 3; ++c)
                    q[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c];
                out.addTo(outLo, outHi, q);
            }
        };
        carry(lo, hi, out.lo, out.hi);
        carry(allLo, allHi, out.allLo, out.allHi);
        return out;
    }

    // The largest coordinate magnitude of the parts that size frames.
    double extent() const { return magnitude(lo, hi); }
    // The same of all parts; 0 for none.
    double reach() const { return allLo[0] > allHi[0] ? 0.0 : magnitude(allLo, allHi); }

private:
    void addTo(double* l, double* h, const double p[3])
    {
        for (int c = 0; c < 3; ++c) {
            overflow = overflow || !std::isfinite(p[c]);
            l[c] = std::min(l[c], p[c]);
            h[c] = std::max(h[c], p[c]);
        }
    }
    static double magnitude(const double* l, const double* h)
    {
        double e = 0;
        for (int c = 0; c < 3; ++c)
            e = std::max({e, std::fabs(l[c]), std::fabs(h[c])});
        return e;
    }
};

Box cornerBox(const Vec3& a, const Vec3& b, double grow)
{
    Box box;
    const double g = std::fabs(grow);
    const double lo[3] = {std::min(a.x, b.x) - g, std::min(a.y, b.y) - g, std::min(a.z, b.z) - g};
    const double hi[3] = {std::max(a.x, b.x) + g, std::max(a.y, b.y) + g, std::max(a.z, b.z) + g};
    box.add(lo);
    box.add(hi);
    return box;
}

// The primitives' boxes in their own frame, before their transformations;
// empty for objects that make no solid of their own.
Box primitiveBox(const CsgObject& object)
{
    if (const auto* p = dynamic_cast<const CsgPolyhedron*>(&object))
        return cornerBox(p->minCorner, p->maxCorner, 0);
    if (const auto* s = dynamic_cast<const CsgSphere*>(&object))
        return cornerBox(s->centre, s->centre, s->radius);
    if (const auto* c = dynamic_cast<const CsgCylinder*>(&object))
        return cornerBox(c->base, c->cap, c->radius);
    if (const auto* k = dynamic_cast<const CsgCone*>(&object))
        return cornerBox(k->base, k->cap, std::max(std::fabs(k->baseRadius), std::fabs(k->capRadius)));
    return Box();
}

// Whether a primitive's box is smaller than the tolerance at its place, far
// from the origin (POV-Ray's float5 puts a small sphere at 10^14): single
// precision cannot hold its shape there, and sized by its distance, its
// group's frame would put every other part below the tolerance.
bool belowTolerance(const Box& box)
{
    if (box.empty() || box.overflow)
        return false;
    double size = 0;
    for (int c = 0; c < 3; ++c)
        size = std::max(size, box.hi[c] - box.lo[c]);
    return size < math::EPSILON * box.extent();
}

// A box around an object's solids in its parent's frame, from the corner
// boxes of its primitives (so larger than needed under rotations); a
// primitive below the tolerance at its place is left out of the sizes of
// frames. Each object is measured once, however often it is referenced.
class BoxWalk {
public:
    Box of(const CsgObject& object, int depth)
    {
        if (depth > CsgGroup::MAX_BUILD_DEPTH) {
            Box unknown;
            unknown.unknown = true;
            return unknown;
        }
        const auto known = boxes.find(&object);
        if (known != boxes.end())
            return known->second;
        Box box;
        if (const auto* ref = dynamic_cast<const CsgRef*>(&object)) {
            box = of(*ref->target, depth + 1);
        } else if (const auto* group = dynamic_cast<const CsgGroup*>(&object)) {
            Box inside;
            for (const auto& child : group->objects)
                inside.add(of(*child, depth + 1));
            box = inside.transformed(object.transform().forward);
        } else {
            box = primitiveBox(object).transformed(object.transform().forward);
            if (belowTolerance(box))
                box = Box::outOfSight(box);
        }
        boxes.emplace(&object, box);
        return box;
    }

private:
    std::unordered_map<const CsgObject*, Box> boxes;
};

// The size a primitive's faces and first tree are made at, before its
// placement and transformations.
double ownSize(const CsgObject& object)
{
    if (const auto* p = dynamic_cast<const CsgPolyhedron*>(&object)) {
        const Vec3 a = p->minCorner, b = p->maxCorner;
        return std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), std::fabs(b.x), std::fabs(b.y),
                         std::fabs(b.z)});
    }
    if (const auto* s = dynamic_cast<const CsgSphere*>(&object))
        return std::fabs(s->radius);
    if (const auto* c = dynamic_cast<const CsgCylinder*>(&object))
        return std::max(static_cast<double>(length(c->cap - c->base)), std::fabs(c->radius));
    if (const auto* k = dynamic_cast<const CsgCone*>(&object))
        return std::max({static_cast<double>(length(k->cap - k->base)), std::fabs(k->baseRadius),
                         std::fabs(k->capRadius)});
    return 0;
}

// The largest power-of-two step one scale transformation takes; 2^100 and
// 2^-100 are comfortably inside single precision, and so are their products
// with the factors of a frame, at most 2^124 either way.
constexpr int MAX_STEP = 100;
constexpr int MAX_FACTOR_EXPONENT = 124;

// Power-of-two exponent that takes a positive size into [1, 2), kept to
// factors that are normal floats themselves.
int exponentToUnit(double size)
{
    return std::clamp(-std::ilogb(size), -MAX_FACTOR_EXPONENT, MAX_FACTOR_EXPONENT);
}

void scaleTranslations(CsgObject& object, float factor)
{
    if (factor == 1.0f)
        return;
    for (auto& t : object.transforms)
        if (t->type == TRANSFORM_TRANSLATE)
            t = std::make_unique<CsgTransform>(TRANSFORM_TRANSLATE, t->vector * factor);
}

// Power-of-two exponent of the frame a group merges its children in: its
// parent's when that makes the children's extent sound, else one that takes
// the extent to the middle of the range. Zero or unknown extents need none.
int frameExponent(double extent, int parentExponent)
{
    if (extent == 0 || !std::isfinite(extent) || inSoundRange(std::ldexp(extent, parentExponent)))
        return parentExponent;
    return SCENE_TARGET_EXPONENT + exponentToUnit(extent);
}

// Puts every object's work in a frame of its own where sizes are sound: a
// primitive's faces and first tree, and each group's merges. An object
// whose frame is 2^j times its unit has the lengths of its own frame (its
// parameters, or its children) multiplied by 2^j, its translations too, and
// a scale 2^(parent's j - j) after its own transformations, so its tree
// arrives in its parent's frame at the parent's scale. A declared object is
// made once, at a scale of its own, and each use converts from it.
class ScaleWalk {
public:
    explicit ScaleWalk(BoxWalk& boxes) : boxes(boxes) {}

    // The exponent of the scene's own frame, from the extent of its objects.
    int sceneExponent(const CsgGroup& scene) { return frameExponent(childExtent(scene), 0); }

    // As apply(scene, 0), but a scene made larger for its merges keeps its
    // result in its frame: returns the exponent kept (0 when none is).
    int applyKeepingLargerFrame(CsgGroup& scene)
    {
        const int own = frameExponent(childExtent(scene), 0);
        if (own <= 0) {
            apply(scene, 0);
            return 0;
        }
        for (auto& child : scene.objects)
            applyToChild(scene, child, own);
        scaleTranslations(scene, std::ldexp(1.0f, own));
        return own;
    }

    void apply(CsgObject& object, int parentExponent)
    {
        int own = parentExponent;
        if (auto* group = dynamic_cast<CsgGroup*>(&object)) {
            own = frameExponent(childExtent(*group), parentExponent);
            for (auto& child : group->objects)
                applyToChild(*group, child, own);
        } else {
            auto* p = dynamic_cast<CsgPolyhedron*>(&object);
            const bool thin = p && facesTooSmall(*p, parentExponent);
            if (thin)
                centre(*p);
            const double size = ownSize(object);
            if (size == 0)
                return;
            // At the parent's scale if that is sound for the primitive too,
            // else at a size of its own in [1, 2); a thin polyhedron at the
            // size that gives its small faces unit area (a box's planes are
            // exact at any size).
            if (thin)
                own = exponentToUnit(std::sqrt(smallestFace(*p)));
            else
                own = inSoundRange(std::ldexp(size, parentExponent)) ? parentExponent : exponentToUnit(size);
            // A long thin cylinder or cone sized by its length may get discs
            // too small to take a plane from; it is made at its radius then.
            const double radius = thinRadius(object);
            if (radius > 0 && !discBuilds(object, std::ldexp(radius, own)))
                own = exponentToUnit(radius);
            // One that makes no faces anyway keeps its parameters as written,
            // which its warning shows.
            if (makesNoFaces(object, std::ldexp(1.0f, own)))
                return;
            // A disc of many segments cannot be made even so: its plane comes
            // from its first three corners, which lie ever closer to a line.
            // (Made at a larger radius it builds, but its thin faces then
            // mislead the merges.) That is said before any work.
            if (radius > 0 && !discBuilds(object, std::ldexp(radius, own)))
                refuseFineDiscs(object, radius, std::ldexp(radius, own));
            if (own != 0)
                scaleParameters(object, std::ldexp(1.0f, own));
        }
        scaleTranslations(object, std::ldexp(1.0f, own));
        // In steps a float can hold, for frames of wildly different sizes.
        for (int rest = parentExponent - own; rest != 0;) {
            const int step = std::clamp(rest, -MAX_STEP, MAX_STEP);
            object.addTransform(std::make_unique<CsgTransform>(TRANSFORM_SCALE, uniform(step)));
            rest -= step;
        }
    }

private:
    static Vec3 uniform(int exponent)
    {
        const float f = std::ldexp(1.0f, exponent);
        return Vec3(f, f, f);
    }

    double childExtent(const CsgGroup& group)
    {
        Box inside;
        for (const auto& child : group.objects)
            inside.add(boxes.of(*child, 0));
        return inside.empty() ? 0.0 : inside.extent();
    }

    void applyToChild(CsgGroup& group, std::unique_ptr<CsgObject>& child, int own)
    {
        auto* ref = dynamic_cast<CsgRef*>(child.get());
        if (ref == nullptr) {
            apply(*child, own);
            return;
        }
        const int made = declaredExponent(*ref->target);
        if (made == own)
            return;
        // The use converts the declared object's tree from its scale.
        auto wrapper = std::make_unique<CsgGroup>(&group, CsgObject::CSG_OBJECT);
        wrapper->addTransform(std::make_unique<CsgTransform>(TRANSFORM_SCALE, uniform(own - made)));
        child->parent = wrapper.get();
        wrapper->addObject(std::move(child));
        child = std::move(wrapper);
    }

    int declaredExponent(CsgObject& target)
    {
        const auto known = declared.find(&target);
        if (known != declared.end())
            return known->second;
        double extent = ownSize(target);
        if (const auto* group = dynamic_cast<const CsgGroup*>(&target))
            extent = childExtent(*group);
        const int made = frameExponent(extent, 0);
        declared.emplace(&target, made);
        apply(target, made);
        return made;
    }

    // The smallest radius of a cylinder's or cone's discs that is not zero;
    // 0 for other objects.
    static double thinRadius(const CsgObject& object)
    {
        if (const auto* c = dynamic_cast<const CsgCylinder*>(&object))
            return std::fabs(c->radius);
        if (const auto* k = dynamic_cast<const CsgCone*>(&object)) {
            const double a = std::fabs(k->baseRadius), b = std::fabs(k->capRadius);
            return a == 0 ? b : b == 0 ? a : std::min(a, b);
        }
        return 0;
    }

    // Throws "cannot create cylinder; segment count N is too fine for its
    // radius R (at most M)." with the largest count whose disc builds.
    [[noreturn]] static void refuseFineDiscs(const CsgObject& object, double radius, double madeAt)
    {
        const int segments = discSegments(object);
        int lo = 3, hi = segments; // discTakesAPlane(madeAt, lo) holds, (madeAt, hi) does not
        while (hi - lo > 1) {
            const int mid = lo + (hi - lo) / 2;
            (discTakesAPlane(madeAt, mid) ? lo : hi) = mid;
        }
        throw std::runtime_error(formatString("cannot create %s; segment count %d is too fine for its radius %g (at most %d).",
                                              dynamic_cast<const CsgCylinder*>(&object) ? "cylinder" : "cone",
                                              segments, radius, lo));
    }

    // The segment count of a cylinder's or cone's discs.
    static int discSegments(const CsgObject& object)
    {
        const auto* c = dynamic_cast<const CsgCylinder*>(&object);
        return c ? c->segments : dynamic_cast<const CsgCone&>(object).segments;
    }

    // Whether a disc of the object's segments at this radius takes a plane
    // from its corners, as the build would make it.
    static bool discBuilds(const CsgObject& object, double radius)
    {
        return discTakesAPlane(radius, discSegments(object));
    }

    // Whether, at the parent's scale, a face of the polyhedron would be too
    // small to take a plane from its corners (the area test of the plane
    // construction), though it lies where coordinates are sound.
    static bool facesTooSmall(const CsgPolyhedron& p, int parentExponent)
    {
        return math::eq(std::ldexp(smallestFace(p), 2 * parentExponent), 0.0);
    }

    // The product of the polyhedron's two shortest edges, which bounds the
    // area test of each of its faces from below.
    static double smallestFace(const CsgPolyhedron& p)
    {
        const Vec3 d = p.maxCorner - p.minCorner;
        float e[3] = {d.x, d.y, d.z};
        std::sort(e, e + 3);
        return static_cast<double>(e[0]) * e[1];
    }

    // Moves the polyhedron's corner box to the origin, so that its own size
    // and not its place decides the size it is made at, and puts it back by a
    // translation before its own transformations.
    static void centre(CsgPolyhedron& p)
    {
        const Vec3 middle = (p.minCorner + p.maxCorner) * 0.5f;
        p.minCorner = p.minCorner - middle;
        p.maxCorner = p.maxCorner - middle;
        p.transforms.insert(p.transforms.begin(), std::make_unique<CsgTransform>(TRANSFORM_TRANSLATE, middle));
    }

    // Whether the primitive, with its parameters multiplied by f, has no
    // faces (too few segments, no axis, no radius): the cases its build warns
    // about.
    static bool makesNoFaces(const CsgObject& object, float f)
    {
        if (const auto* s = dynamic_cast<const CsgSphere*>(&object))
            return s->resolution < 3;
        if (const auto* c = dynamic_cast<const CsgCylinder*>(&object))
            return c->segments < 3;
        if (const auto* k = dynamic_cast<const CsgCone*>(&object))
            return k->segments < 3 || k->base * f == k->cap * f ||
                   (math::eq(std::fabs(k->baseRadius * f), 0.0) && math::eq(std::fabs(k->capRadius * f), 0.0));
        return false;
    }

    static void scaleParameters(CsgObject& object, float f)
    {
        if (auto* p = dynamic_cast<CsgPolyhedron*>(&object)) {
            p->minCorner = p->minCorner * f;
            p->maxCorner = p->maxCorner * f;
        } else if (auto* s = dynamic_cast<CsgSphere*>(&object)) {
            s->centre = s->centre * f;
            s->radius *= f;
        } else if (auto* c = dynamic_cast<CsgCylinder*>(&object)) {
            c->base = c->base * f;
            c->cap = c->cap * f;
            c->radius *= f;
        } else if (auto* k = dynamic_cast<CsgCone*>(&object)) {
            k->base = k->base * f;
            k->cap = k->cap * f;
            k->baseRadius *= f;
            k->capRadius *= f;
        }
    }

    BoxWalk& boxes;
    std::unordered_map<const CsgObject*, int> declared;
};

} // namespace

bool inSoundRange(double extent)
{
    return extent >= SOUND_RANGE_LOW && extent <= SOUND_RANGE_HIGH;
}

namespace {

// Measures every object of the scene, before any of them changes; false
// when the nesting is too deep to measure (the build then reports it).
bool measure(const CsgGroup& scene, BoxWalk& boxes)
{
    const Box box = boxes.of(scene, 0);
    if (box.unknown)
        return false;
    if (box.overflow || !(box.reach() <= FLT_MAX))
        throw std::runtime_error("the scene reaches coordinates beyond the range of single precision.");
    return true;
}

} // namespace

int sceneScaleExponent(const CsgGroup& scene)
{
    BoxWalk boxes;
    return measure(scene, boxes) ? ScaleWalk(boxes).sceneExponent(scene) : 0;
}

void rescaleScene(CsgGroup& scene)
{
    BoxWalk boxes;
    if (measure(scene, boxes))
        ScaleWalk(boxes).apply(scene, 0);
}

int rescaleSceneKeepingLargerFrame(CsgGroup& scene)
{
    BoxWalk boxes;
    return measure(scene, boxes) ? ScaleWalk(boxes).applyKeepingLargerFrame(scene) : 0;
}

SpaceNodePtr buildScene(CsgGroup& scene, const BuildRun& run)
{
    rescaleScene(scene);
    return scene.build(run);
}
