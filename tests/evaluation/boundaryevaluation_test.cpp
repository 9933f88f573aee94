#include "evaluation/boundaryevaluation.h"

#include <gtest/gtest.h>

#include <memory>

#include "csg/csgpolyhedron.h"
#include "csg/csgref.h"
#include "csg/csgtransform.h"
#include "evaluation/evaluationtestutil.h"

namespace {

std::unique_ptr<CsgObject> box(Vec3 lo, Vec3 hi) { return std::make_unique<CsgBox>(nullptr, lo, hi); }

std::unique_ptr<CsgGroup> group(int type, std::unique_ptr<CsgObject> a, std::unique_ptr<CsgObject> b = nullptr)
{
    auto g = std::make_unique<CsgGroup>(nullptr, type);
    g->addObject(std::move(a));
    if (b)
        g->addObject(std::move(b));
    return g;
}

// The volume the faces enclose, by the divergence theorem.
double volume(const FaceListImpl& faces)
{
    double v = 0;
    for (const Face& f : faces) {
        const auto& p = f->vertices();
        for (std::size_t k = 1; k + 1 < p.size(); ++k) {
            const Vec3 a = p[0].position(), b = p[k].position(), c = p[k + 1].position();
            v += (a.x * (double(b.y) * c.z - double(b.z) * c.y) - a.y * (double(b.x) * c.z - double(b.z) * c.x) +
                  a.z * (double(b.x) * c.y - double(b.y) * c.x)) / 6.0;
        }
    }
    return v;
}

// Where parts share a surface, one copy stays (or none, where they meet from
// both sides); the area and the volume show any copy too many or too few.
TEST(BoundaryEvaluation, SharedSurfacesKeepOneCopy)
{
    using O = CsgObject;
    const Vec3 o(0, 0, 0), one(1, 1, 1);
    const struct {
        const char* name;
        std::unique_ptr<CsgGroup> scene;
        double area;
        double volume;
    } cases[] = {
        {"union of equal boxes", group(O::CSG_UNION, box(o, one), box(o, one)), 6.0, 1.0},
        {"intersection of equal boxes", group(O::CSG_INTERSECTION, box(o, one), box(o, one)), 6.0, 1.0},
        {"union of boxes face to face", group(O::CSG_UNION, box(o, one), box({1, 0, 0}, {2, 1, 1})), 10.0, 2.0},
        {"merge of boxes face to face", group(O::CSG_MERGE, box(o, one), box({1, 0, 0}, {2, 1, 1})), 10.0, 2.0},
        {"difference with flush sides", group(O::CSG_DIFFERENCE, box(o, {2, 1, 1}), box({1, 0, 0}, {3, 1, 1})), 6.0, 1.0},
        {"a pocket open at the top",
         group(O::CSG_DIFFERENCE, box(o, one), box({0.25f, 0.25f, 0.5f}, {0.75f, 0.75f, 1})), 7.0, 0.875},
        {"intersection of boxes face to face", group(O::CSG_INTERSECTION, box(o, one), box({1, 0, 0}, {2, 1, 1})),
         0.0, 0.0},
        {"inverse of a box", group(O::CSG_INVERSE, box(o, one)), 6.0, -1.0},
    };
    for (const auto& c : cases) {
        const FaceList faces = evaluateBoundary(*c.scene, BuildRun());
        ASSERT_TRUE(faces) << c.name;
        EXPECT_NEAR(evaltest::area(*faces), c.area, 1e-5) << c.name;
        EXPECT_NEAR(volume(*faces), c.volume, 1e-5) << c.name;
    }
}

// A declared object used twice is worked out once and placed by each use;
// a group's transformation moves its parts' solids with its faces, so the
// enclosing union sees the moved solids.
TEST(BoundaryEvaluation, ReferencesAndTransformedGroups)
{
    using O = CsgObject;
    auto scene = std::make_unique<CsgGroup>(nullptr, O::CSG_UNION);
    auto declared = group(O::CSG_UNION, box({0, 0, 0}, {1, 1, 1}), box({0.5f, 0, 0}, {1.5f, 1, 1}));
    for (float dx : {0.0f, 1.0f, 5.0f}) {
        auto use = std::make_unique<CsgGroup>(nullptr, O::CSG_OBJECT);
        use->addObject(std::make_unique<CsgRef>(nullptr, declared.get()));
        use->addTransform(std::make_unique<CsgTransform>(TRANSFORM_TRANSLATE, Vec3(dx, 0, 0)));
        scene->addObject(std::move(use));
    }
    scene->adoptDeclared(std::move(declared));
    // Copies at 0 and 1 overlap in 1 <= x <= 1.5 and make 0 <= x <= 2.5; the
    // one at 5 stands apart.
    const FaceList faces = evaluateBoundary(*scene, BuildRun());
    ASSERT_TRUE(faces);
    EXPECT_NEAR(volume(*faces), 2.5 + 1.5, 1e-5);
    EXPECT_NEAR(evaltest::area(*faces), 2 * (2.5 + 2.5 + 1) + 2 * (1.5 + 1.5 + 1), 1e-5);
}

TEST(BoundaryEvaluation, AGroupWithoutPartsHasNoSurface)
{
    CsgGroup empty(nullptr, CsgObject::CSG_UNION);
    EXPECT_FALSE(evaluateBoundary(empty, BuildRun()));
}

} // namespace
