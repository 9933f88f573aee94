// Unions that divide space among their solids: the same solid as the
// left-to-right fold, closed; solids that a plane parts are joined without a
// cut, and overlapping ones cut where a plane crosses few.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <cstdint>
#include <vector>
#include <string>

#include "csg/csgscene.h"
#include "csg/treecheck.h"
#include "csg/csgcylinder.h"
#include "csg/csgpolyhedron.h"
#include "csg/csgsphere.h"
#include "csg/csgtransform.h"
#include "space/boundaryextraction.h"
#include "space/spacepartition.h"
#include "space/spacetree.h"
#include "support/closedmesh.h"
#include "util/parallelwork.h"
#include "support/windingnumber.h"

namespace {

using Objects = std::vector<std::unique_ptr<CsgObject>>;

std::unique_ptr<CsgGroup> group(std::int32_t type, Objects children)
{
    auto g = std::make_unique<CsgGroup>(nullptr, type);
    for (auto& c : children)
        g->addObject(std::move(c));
    return g;
}

Objects one(std::unique_ptr<CsgObject> object)
{
    Objects v;
    v.push_back(std::move(object));
    return v;
}

std::unique_ptr<CsgObject> sphere(float x, float y, float z, float r)
{
    return std::make_unique<CsgSphere>(nullptr, Vec3(x, y, z), r, 8);
}

std::unique_ptr<CsgObject> box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return std::make_unique<CsgBox>(nullptr, Vec3(x0, y0, z0), Vec3(x1, y1, z1));
}

// A row of spheres that planes part from one another.
Objects partedRow(int n, float y = 0)
{
    Objects v;
    for (int i = 0; i < n; ++i)
        v.push_back(sphere(3.0f * i, y + 0.3f * (i % 3), 0, 1));
    return v;
}

// Beads on a curve, each overlapping the next: no plane parts them.
Objects beadChain(int n)
{
    Objects v;
    for (int i = 0; i < n; ++i) {
        const float x0 = 0.5f * i, x1 = 0.5f * (i + 1);
        const float y0 = std::sin(x0), y1 = std::sin(x1);
        v.push_back(sphere(x0, y0, 0, 0.2f));
        v.push_back(std::make_unique<CsgCylinder>(nullptr, Vec3(x0, y0, 0), Vec3(x1, y1, 0), 0.12, false, 8));
    }
    return v;
}

// Parted boxes with a plate through all of them.
Objects gridWithPlate()
{
    Objects v;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            v.push_back(box(2.0f * i, 2.0f * j, -1, 2.0f * i + 1, 2.0f * j + 1, 1));
    v.push_back(box(-0.5f, -0.5f, -0.2f, 9.5f, 9.5f, 0.2f));
    return v;
}

Objects withUnboundedPart()
{
    Objects v = partedRow(3);
    v.push_back(group(CsgObject::CSG_INVERSE, one(sphere(12, 0, 0, 1))));
    v.push_back(sphere(12.8f, 0, 0, 0.6f));
    return v;
}

Objects plateLessBeads()
{
    Objects v;
    v.push_back(box(-1, -1.5f, -0.05f, 9, 1.5f, 0.05f));
    for (auto& bead : beadChain(16))
        v.push_back(std::move(bead));
    return v;
}

// Spheres within a larger one, one of them reaching out of it.
Objects enclosed()
{
    Objects v = partedRow(4);
    v.insert(v.begin() + 2, sphere(4.5f, 0, 0, 8));
    v.push_back(sphere(12.5f, 0, 0, 1));
    return v;
}

Objects nestedRows()
{
    Objects v = partedRow(6);
    v.push_back(group(CsgObject::CSG_UNION, partedRow(6, 5)));
    v.push_back(group(CsgObject::CSG_MERGE, partedRow(6, 10)));
    return v;
}

// Two rows whose spheres alternate, each row a union of its own without a
// transformation: the solids of both are parted as one set.
// (With moved, the second row is made 3 to the left and moved into place by
// its union.)
Objects interleavedRows(bool moved)
{
    Objects a, b;
    for (int i = 0; i < 12; ++i)
        (i % 2 == 0 ? a : b).push_back(sphere(3.0f * i - (i % 2 == 1 && moved ? 3.0f : 0.0f), 0, 0, 1));
    Objects v;
    v.push_back(group(CsgObject::CSG_UNION, std::move(a)));
    v.push_back(group(CsgObject::CSG_MERGE, std::move(b)));
    if (moved)
        v.back()->addTransform(std::make_unique<CsgTransform>(CsgTransform::TRANSFORM_TRANSLATE, Vec3(3, 0, 0)));
    return v;
}

// A strip of spheres on a wave, each overlapping its neighbours: no plane
// parts them, and a plane across the strip crosses only a few.
Objects overlappingGrid()
{
    Objects v;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 2; ++j)
            v.push_back(sphere(0.5f * i, 0.3f * std::sin(0.7f * i + 0.4f * j), 0.5f * j, 0.32f));
    return v;
}

// Rods along the edges of a grid with balls at its corners, as a wireframe
// is drawn: every piece touches the next.
Objects wireframe()
{
    Objects v;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j) {
            const Vec3 p(1.0f * i, 0.2f * ((i + j) % 2), 1.0f * j);
            v.push_back(sphere(p.x, p.y, p.z, 0.15f));
            if (i + 1 < 4)
                v.push_back(std::make_unique<CsgCylinder>(
                    nullptr, p, Vec3(p.x + 1, 0.2f * ((i + j + 1) % 2), p.z), 0.08, false, 8));
            if (j + 1 < 2)
                v.push_back(std::make_unique<CsgCylinder>(
                    nullptr, p, Vec3(p.x, 0.2f * ((i + j + 1) % 2), p.z + 1), 0.08, false, 8));
        }
    return v;
}

Objects plainInterleavedRows() { return interleavedRows(false); }
Objects movedInterleavedRows() { return interleavedRows(true); }



struct Layout {
    const char* name;
    std::int32_t type;
    Objects (*children)();
};

const Layout LAYOUTS[] = {
    {"a parted row", CsgObject::CSG_UNION, [] { return partedRow(24); }},
    {"a chain of beads", CsgObject::CSG_UNION, [] { return beadChain(16); }},
    {"a grid crossed by a plate", CsgObject::CSG_UNION, gridWithPlate},
    {"an unbounded part among parted ones", CsgObject::CSG_UNION, withUnboundedPart},
    {"a plate less a chain of beads", CsgObject::CSG_DIFFERENCE, plateLessBeads},
    {"nested unions of parted rows", CsgObject::CSG_UNION, nestedRows},
    {"solids within a larger one", CsgObject::CSG_UNION, enclosed},
    {"alternating rows in unions of their own, one moved", CsgObject::CSG_UNION, movedInterleavedRows},
    {"a grid of overlapping spheres", CsgObject::CSG_UNION, overlappingGrid},
    {"a wireframe of rods and balls", CsgObject::CSG_UNION, wireframe},
    {"a plate less a grid of overlapping spheres", CsgObject::CSG_DIFFERENCE,
     [] {
         Objects v = overlappingGrid();
         v.insert(v.begin(), box(-1, -0.1f, -1, 4.5f, 0.1f, 1.5f));
         return v;
     }},
};

struct Built {
    std::unique_ptr<CsgGroup> scene; // holds the trees of its groups
    SpaceNodePtr tree;
};

// As a run builds a scene; with mayBeCut, as a group whose tree another
// tree's planes may cut later.
Built build(std::int32_t type, Objects children, bool spatial, bool mayBeCut = false)
{
    Built b;
    b.scene = group(CsgObject::CSG_UNION, one(group(type, std::move(children))));
    CsgTime times;
    b.tree = buildScene(*b.scene, BuildRun(&times).withSpatialUnions(spatial).withResultMayBeCut(mayBeCut));
    return b;
}


TEST(SpatialUnion, GivesTheSolidOfTheFold)
{
    std::mt19937 rng(20261223);
    for (const auto& [layout, mayBeCut] : [] {
             std::vector<std::pair<const Layout*, bool>> v;
             for (const Layout& l : LAYOUTS)
                 for (bool cut : {false, true})
                     v.push_back({&l, cut});
             return v;
         }()) {
        const Built fold = build(layout->type, layout->children(), false);
        const Built spatial = build(layout->type, layout->children(), true, mayBeCut);
        ASSERT_TRUE(fold.tree && spatial.tree) << layout->name;
        const Bounds box = fold.tree->bounds();
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        int compared = 0, differ = 0;
        for (int i = 0; i < 4000; ++i) {
            Vec3 p;
            for (int k = 0; k < 3; ++k)
                p[k] = box.min[k] - 0.5f + (box.max[k] - box.min[k] + 1.0f) * u(rng);
            const int a = fold.tree->locatePoint(p);
            const int b = spatial.tree->locatePoint(p);
            if (a == 0 || b == 0)
                continue;
            ++compared;
            differ += a != b ? 1 : 0;
        }
        EXPECT_GT(compared, 3500) << layout->name;
        EXPECT_EQ(differ, 0) << layout->name;
        const auto mesh = treecheck::polygonsOf(spatial.tree);
        EXPECT_EQ(closedmesh::uncoveredFraction(mesh), 0.0) << layout->name;
        const double v = treecheck::volumeOf(fold.tree);
        EXPECT_NEAR(treecheck::volumeOf(spatial.tree), v, 1e-4 * std::fabs(v)) << layout->name;
    }
}

// The two sides of a split are united at once: the faces come out the same,
// in the same order, on one thread as on all.
TEST(SpatialUnion, GivesTheSameFacesOnOneThreadAsOnAll)
{
    for (const Layout& layout : LAYOUTS) {
        std::vector<windingnumber::Polygon> one;
        {
            const ThreadLimit single(1);
            one = treecheck::polygonsOf(build(layout.type, layout.children(), true).tree);
        }
        EXPECT_EQ(treecheck::polygonsOf(build(layout.type, layout.children(), true).tree), one) << layout.name;
    }
}

TEST(SpatialUnion, PartedSolidsAreJoinedUncutOverlappingOnesCutAndEnclosedOnesLeftOut)
{
    const struct {
        const char* name;
        Objects (*children)();
        int spheres;
    } cases[] = {
        {"a parted row", [] { return partedRow(24); }, 24},
        {"alternating rows in unions of their own", plainInterleavedRows, 12},
    };
    const Built single = build(CsgObject::CSG_UNION, one(sphere(0, 0, 0, 1)), false);
    for (const auto& c : cases) {
        const Built row = build(CsgObject::CSG_UNION, c.children(), true);
        const SpacePartition* root = row.tree.partition();
        ASSERT_NE(root, nullptr) << c.name;
        EXPECT_TRUE(root->faceless()) << c.name;
        // Each sphere's own tree, and a faceless node for each join.
        EXPECT_EQ(SpaceTree::countPartitions(row.tree),
                  c.spheres * SpaceTree::countPartitions(single.tree) + (c.spheres - 1))
            << c.name;
        EXPECT_EQ(collectBoundaryFaces(row.tree)->size(), c.spheres * collectBoundaryFaces(single.tree)->size())
            << c.name;
    }

    // Overlapping solids that no plane parts are cut apart where few cross
    // a plane: the union's root is a join.
    for (Objects (*children)() : {overlappingGrid, wireframe}) {
        const Built cut = build(CsgObject::CSG_UNION, children(), true);
        ASSERT_NE(cut.tree.partition(), nullptr);
        EXPECT_TRUE(cut.tree.partition()->faceless());
    }
    // So are they where a far solid puts the union in a frame that makes
    // them small: their faces are then far smaller than the clearance of a
    // join, yet none lies in the cutting plane.
    {
        Objects v = overlappingGrid();
        v.push_back(sphere(16000, 0, 0, 1));
        const Built cut = build(CsgObject::CSG_UNION, std::move(v), true);
        const SpacePartition* root = cut.tree.partition();
        ASSERT_NE(root, nullptr);
        ASSERT_TRUE(root->faceless());
        const SpacePartition* strip = root->negative.partition();
        ASSERT_NE(strip, nullptr);
        EXPECT_TRUE(strip->faceless());
    }

    // Solids within a larger one are left out: the union is the larger one's tree.
    const Built big = build(CsgObject::CSG_UNION, one(sphere(4.5f, 0, 0, 8)), false);
    Objects inside = partedRow(4);
    inside.insert(inside.begin() + 1, sphere(4.5f, 0, 0, 8));
    const Built sky = build(CsgObject::CSG_UNION, std::move(inside), true);
    EXPECT_EQ(SpaceTree::countPartitions(sky.tree), SpaceTree::countPartitions(big.tree));
}

} // namespace
