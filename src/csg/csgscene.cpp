// Building a whole scene in a unit where the one tolerance is meaningful.
//
// Every geometric decision compares against a fixed tolerance (about 7.6e-6,
// absolute below 1, relative above), while coordinates are stored in single
// precision. Far from 1 that goes wrong: past a few tens of units the
// rounding of a stored coordinate outgrows the tolerance (meshes crack), and
// below a few hundredths the tolerance swallows real features (faces vanish
// or cannot be made). So a scene whose extent lies outside the range where
// the decisions are sound is scaled by a power of two into [4, 8) before any
// tree is built, and the finished tree is scaled back. A power of two scales
// every float and every product exactly, so the result is the scene's own
// solid, the same one in every unit. A scene inside the range is left as it
// is, byte for byte.
//
// The scaling is applied to the object model: every length (primitive
// parameters and translations) is multiplied, rotations and scale factors
// stay. A primitive whose own size lies outside the range is, on top of
// that, made at a size in [1, 2) and brought to the scene's scale by a scale
// transformation after its own ones, so that its faces and its first tree
// are made where they are sound too.
#include "csg/csgscene.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "csg/csgcone.h"
#include "csg/csgcylinder.h"
#include "csg/csgpolyhedron.h"
#include "csg/csgref.h"
#include "csg/csgsphere.h"
#include "space/spacetree.h"

namespace {

// An axis-aligned box in double precision; empty until something is added.
struct Box {
    double lo[3] = {INFINITY, INFINITY, INFINITY};
    double hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    bool unknown = false; // nested too deep to measure

    void add(const double p[3])
    {
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], p[c]);
            hi[c] = std::max(hi[c], p[c]);
        }
    }
    void add(const Box& other)
    {
        unknown = unknown || other.unknown;
        if (other.empty())
            return;
        add(other.lo);
        add(other.hi);
    }
    bool empty() const { return lo[0] > hi[0]; }

    // The box around this one's corners carried through m.
    Box transformed(const Matrix4& m) const
    {
        Box out;
        out.unknown = unknown;
        if (empty())
            return out;
        for (int corner = 0; corner < 8; ++corner) {
            const double p[3] = {(corner & 1) ? hi[0] : lo[0], (corner & 2) ? hi[1] : lo[1],
                                 (corner & 4) ? hi[2] : lo[2]};
            double q[3];
            for (int c = 0; c < 3; ++c)
                q[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c];
            out.add(q);
        }
        return out;
    }

    double extent() const
    {
        double e = 0;
        for (int c = 0; c < 3; ++c)
            e = std::max({e, std::fabs(lo[c]), std::fabs(hi[c])});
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

// A box around an object's solids in its parent's frame, from the corner
// boxes of its primitives (so larger than needed under rotations). Each
// object is measured once, however often it is referenced.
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

// Power-of-two exponent that takes a positive size into [1, 2).
int exponentToUnit(double size)
{
    return -std::ilogb(size);
}

void scaleTranslations(CsgObject& object, float factor)
{
    if (factor == 1.0f)
        return;
    for (auto& t : object.transforms)
        if (t->type == TRANSFORM_TRANSLATE)
            t = std::make_unique<CsgTransform>(TRANSFORM_TRANSLATE, t->vector * factor);
}

// Multiplies every length of the scene by 2^exponent, each object once.
class ScaleWalk {
public:
    explicit ScaleWalk(int exponent) : sceneExponent(exponent) {}

    void apply(CsgObject& object)
    {
        if (!done.insert(&object).second)
            return;
        if (auto* ref = dynamic_cast<CsgRef*>(&object)) {
            apply(*ref->target);
            return;
        }
        if (auto* group = dynamic_cast<CsgGroup*>(&object)) {
            scaleTranslations(object, std::ldexp(1.0f, sceneExponent));
            for (auto& child : group->objects)
                apply(*child);
            return;
        }
        const double size = ownSize(object);
        if (size == 0)
            return;
        // At the scene's scale if that is sound for the primitive too,
        // else at a size of its own in [1, 2).
        const int own = inSoundRange(std::ldexp(size, sceneExponent)) ? sceneExponent : exponentToUnit(size);
        if (own != 0)
            scaleParameters(object, std::ldexp(1.0f, own));
        scaleTranslations(object, std::ldexp(1.0f, own));
        if (own != sceneExponent) {
            const float rest = std::ldexp(1.0f, sceneExponent - own);
            object.addTransform(std::make_unique<CsgTransform>(TRANSFORM_SCALE, Vec3(rest, rest, rest)));
        }
    }

private:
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

    int sceneExponent;
    std::unordered_set<const CsgObject*> done;
};

} // namespace

bool inSoundRange(double extent)
{
    return extent >= SOUND_RANGE_LOW && extent <= SOUND_RANGE_HIGH;
}

int sceneScaleExponent(const CsgGroup& scene)
{
    const Box box = BoxWalk().of(scene, 0);
    const double extent = box.extent();
    if (box.unknown || box.empty() || extent == 0 || inSoundRange(extent))
        return 0;
    if (!(extent <= FLT_MAX / 4))
        throw std::runtime_error("the scene reaches coordinates beyond the range of single precision.");
    return SCENE_TARGET_EXPONENT + exponentToUnit(extent);
}

SpaceNodePtr buildScene(CsgGroup& scene, CsgTime* times)
{
    const int exponent = sceneScaleExponent(scene);
    ScaleWalk(exponent).apply(scene);
    SpaceNodePtr tree = scene.build(times);
    if (tree && exponent != 0) {
        const float back = std::ldexp(1.0f, -exponent);
        SpaceTree::transform(tree, MatrixPair::scale(back, back, back));
    }
    return tree;
}
