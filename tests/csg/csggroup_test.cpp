#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "csg/csggroup.h"
#include "csg/csgnull.h"
#include "csg/csgpolyhedron.h"
#include "csg/csgref.h"
#include "csg/csgsphere.h"
#include "csg/csgutil.h"
#include "csg/treecheck.h"
#include "face/partition.h"
#include "face/primitivefaces.h"
#include "space/spaceleaf.h"
#include "space/spacepartition.h"
#include "space/spacetree.h"
#include "support/switchguard.h"
#include "support/geometrycheck.h"
#include "util/debugswitches.h"

namespace {

using treecheck::locate;
using treecheck::volumeOf;

// Counts its builds and hands out one fixed tree (or none).
class CountingObject : public CsgObject {
public:
    // An empty pointer is allowed and makes the object one without geometry.
    explicit CountingObject(SpaceNodePtr tree) : CsgObject(nullptr), tree(std::move(tree)) {}
    // The copy takes over the tree pointer and the count reached so far.
    CsgObject* clone() const override { return new CountingObject(*this); }
    // Returns the same tree at each call and keeps no record beyond the count, so a count above 1
    // means that the caller asked again. The plain int makes this fit for builds on one thread
    // only.
    SpaceNodePtr buildTree(const BuildRun&) override
    {
        ++builds;
        return tree;
    }
    SpaceNodePtr tree;
    int builds = 0;
};

std::unique_ptr<CsgObject> box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return std::make_unique<CsgBox>(nullptr, Vec3(x0, y0, z0), Vec3(x1, y1, z1));
}

// A = [0,2]^3, B = [1,3]^3 (overlap [1,2]^3), C touches A at x = 2, D is far
// from both, E = [0,1]^3 is a corner of A outside B.
std::unique_ptr<CsgObject> A() { return box(0, 0, 0, 2, 2, 2); }
std::unique_ptr<CsgObject> B() { return box(1, 1, 1, 3, 3, 3); }
std::unique_ptr<CsgObject> C() { return box(2, 0, 0, 4, 2, 2); }
std::unique_ptr<CsgObject> D() { return box(5, 5, 5, 6, 6, 6); }
std::unique_ptr<CsgObject> E() { return box(0, 0, 0, 1, 1, 1); }

// Takes the children over in the order given. That order matters for a difference, where the first
// child is what the others are cut from.
std::unique_ptr<CsgGroup> group(int32_t type, std::vector<std::unique_ptr<CsgObject>> children)
{
    auto g = std::make_unique<CsgGroup>(nullptr, type);
    for (auto& c : children)
        g->addObject(std::move(c));
    return g;
}

// A braced list cannot hold these pointers, since elements of an initializer_list can only be
// copied and unique_ptr only moves. The fold pushes from left to right, so the children keep the
// order of the arguments, and pointers to derived types convert on the way in.
template <class... T>
std::vector<std::unique_ptr<CsgObject>> list(T... objects)
{
    std::vector<std::unique_ptr<CsgObject>> v;
    (v.push_back(std::move(objects)), ...);
    return v;
}

// Gives the message of a failed build, or an empty string when the build throws nothing, even if
// it yields no tree. Only runtime_error is caught; another exception leaves the helper and fails
// the test.
std::string buildError(CsgGroup& g)
{
    CsgTime times;
    try {
        g.build(&times);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

TEST(CsgGroupBuild, OperationsEncloseTheRightSolid)
{
    // Holds a unique_ptr, so a case can be moved into the vector but not copied.
    struct Case {
        const char* name;
        std::unique_ptr<CsgGroup> g;
        double volume;
        std::vector<Vec3> inside, outside;
    };
    std::vector<Case> cases;
    // 8 + 8 less the shared unit cube counted twice gives 15. The point at 1.5 lies in both boxes,
    // the outside one beside both.
    cases.push_back({"union overlapping", group(CSG_UNION, list(A(), B())), 15, {{0.5f, 0.5f, 0.5f}, {2.5f, 2.5f, 2.5f}, {1.5f, 1.5f, 1.5f}}, {{2.5f, 0.5f, 0.5f}}});
    cases.push_back({"merge overlapping", group(CSG_MERGE, list(A(), B())), 15, {{2.5f, 2.5f, 2.5f}}, {{0.5f, 2.5f, 2.5f}}});
    cases.push_back({"object", group(CSG_OBJECT, list(B())), 8, {{2.5f, 2.5f, 2.5f}}, {{0.5f, 0.5f, 0.5f}}});
    // The boxes share the face x = 2 and no volume, so 8 + 8 = 16. The probes at 1.9 and 2.1 stand
    // just off that face on either side.
    cases.push_back({"union touching", group(CSG_UNION, list(A(), C())), 16, {{1.9f, 1, 1}, {2.1f, 1, 1}}, {{4.1f, 1, 1}}});
    cases.push_back({"union disjoint", group(CSG_UNION, list(A(), D())), 9, {{1, 1, 1}, {5.5f, 5.5f, 5.5f}}, {{4, 4, 4}}});
    cases.push_back({"union of three", group(CSG_UNION, list(A(), B(), D())), 16, {{5.5f, 5.5f, 5.5f}, {2.9f, 2.9f, 2.9f}}, {{4, 4, 4}}});
    cases.push_back({"intersection overlapping", group(CSG_INTERSECTION, list(A(), B())), 1, {{1.5f, 1.5f, 1.5f}}, {{0.5f, 0.5f, 0.5f}, {2.5f, 2.5f, 2.5f}}});
    // An empty result must still be a tree: the loop below asserts that one comes back, with
    // volume 0.
    cases.push_back({"intersection disjoint", group(CSG_INTERSECTION, list(A(), D())), 0, {}, {{1, 1, 1}, {5.5f, 5.5f, 5.5f}}});
    // The third box starts at x = 1.5 and halves the unit overlap: 0.5 * 1 * 1 = 0.5. So x = 1.75
    // is in and x = 1.25 is out.
    cases.push_back({"intersection of three", group(CSG_INTERSECTION, list(A(), B(), box(1.5f, 0, 0, 5, 5, 5))), 0.5, {{1.75f, 1.5f, 1.5f}}, {{1.25f, 1.5f, 1.5f}}});
    cases.push_back({"difference", group(CSG_DIFFERENCE, list(A(), B())), 7, {{0.5f, 0.5f, 0.5f}}, {{1.5f, 1.5f, 1.5f}, {2.5f, 2.5f, 2.5f}}});
    cases.push_back({"difference reversed", group(CSG_DIFFERENCE, list(B(), A())), 7, {{2.5f, 2.5f, 2.5f}}, {{1.5f, 1.5f, 1.5f}}});
    // B and E each take a separate unit cube from A: 8 - 1 - 1 = 6.
    cases.push_back({"difference of three", group(CSG_DIFFERENCE, list(A(), B(), E())), 6, {{1.5f, 0.5f, 0.5f}}, {{0.5f, 0.5f, 0.5f}, {1.5f, 1.5f, 1.5f}}});
    cases.push_back({"difference disjoint", group(CSG_DIFFERENCE, list(A(), D())), 8, {{1, 1, 1}}, {{5.5f, 5.5f, 5.5f}}});
    cases.push_back({"difference single", group(CSG_DIFFERENCE, list(B())), 8, {{2.5f, 2.5f, 2.5f}}, {}});
    // The sphere of radius 0.5 lies wholly within A. It is built from flat faces, so the volume
    // taken off is that of the tessellated sphere and not of a true ball, which would miss the
    // tolerance.
    cases.push_back({"cavity", group(CSG_DIFFERENCE, list(A(), std::make_unique<CsgSphere>(nullptr, Vec3(1, 1, 1), 0.5, 8))), 8 - geometrycheck::tessellatedSphereVolume(0.5, 8), {{0.1f, 0.1f, 0.1f}}, {{1, 1, 1}}});
    // With one child there is nothing to merge, so this passes, while RefusedOperations expects an
    // error for two children.
    cases.push_back({"symmetric difference single", group(CSG_SYMMETRIC_DIFFERENCE, list(A())), 8, {{1, 1, 1}}, {}});
    // The union has volume 15, and intersecting with the complement of E cuts off E, a unit cube
    // in A outside B: 15 - 1 = 14.
    cases.push_back({"nested", group(CSG_INTERSECTION, list(group(CSG_UNION, list(A(), B())), group(CSG_INVERSE, list(E())))), 14, {{1.5f, 0.5f, 0.5f}}, {{0.5f, 0.5f, 0.5f}}});
    // The volume is signed: the complement of A has the surface of A turned round, hence -8.
    // Points far from A count as inside.
    cases.push_back({"inverse", group(CSG_INVERSE, list(A())), -8, {{5, 5, 5}, {-1, 1, 1}}, {{1, 1, 1}}});
    cases.push_back({"reconstruct", group(CSG_RECONSTRUCT, list(group(CSG_DIFFERENCE, list(A(), B())))), 7, {{0.5f, 0.5f, 0.5f}}, {{1.5f, 1.5f, 1.5f}}});

    for (Case& c : cases) {
        CsgTime times;
        const SpaceNodePtr t = c.g->build(&times);
        // Stops the test here, since the checks that follow need a tree.
        ASSERT_TRUE(t) << c.name;
        EXPECT_NEAR(volumeOf(t), c.volume, 1e-4) << c.name;
        // The same points are judged a second time on the surface taken from the tree, by winding
        // number, so the faces have to agree with what locate finds in the tree.
        const geometrycheck::Surface s = treecheck::surfaceOf(t);
        for (const Vec3& p : c.inside) {
            EXPECT_EQ(locate(t, p.x, p.y, p.z), -1) << c.name << " at " << p.x << " " << p.y << " " << p.z;
            // Winding 1 inside and 0 outside holds for a bounded solid with volume only. The
            // inverse case has inside points that no surface goes round, and the empty
            // intersection has no inside.
            if (c.volume > 0) {
                EXPECT_NEAR(geometrycheck::winding(s, {p.x, p.y, p.z}), 1.0, 1e-6) << c.name;
            }
        }
        for (const Vec3& p : c.outside) {
            EXPECT_EQ(locate(t, p.x, p.y, p.z), 1) << c.name << " at " << p.x << " " << p.y << " " << p.z;
            if (c.volume > 0) {
                EXPECT_NEAR(geometrycheck::winding(s, {p.x, p.y, p.z}), 0.0, 1e-6) << c.name;
            }
        }
    }
}

TEST(CsgGroupBuild, SequentialDifferenceGivesTheSameSolid)
{
    // The switch set in the loop is global and would otherwise stay changed for the tests that run
    // after this one.
    SwitchGuard restore;
    for (bool sequential : {false, true}) {
        debug::sequentialDifference = sequential;
        // Made anew in each pass, because a group built once would return its kept tree and never
        // reach the second setting. D is far away and takes nothing off, so the volume is 8 - 1 -
        // 1 = 6.
        auto g = group(CSG_DIFFERENCE, list(A(), B(), E(), D()));
        CsgTime times;
        const SpaceNodePtr t = g->build(&times);
        EXPECT_NEAR(volumeOf(t), 6.0, 1e-4) << sequential;
        EXPECT_EQ(locate(t, 1.5f, 0.5f, 0.5f), -1) << sequential;
        EXPECT_EQ(locate(t, 0.5f, 0.5f, 0.5f), 1) << sequential;
    }
}

// The second build must return the very same tree. That shows both that the child is not asked
// again and that the transforms are not applied a second time.
TEST(CsgGroupBuild, BuildsOnceAndAppliesItsOwnTransformLast)
{
    auto child = std::make_unique<CountingObject>(CsgBox(nullptr, Vec3(0, 0, 0), Vec3(1, 1, 1)).build(nullptr));
    // The raw pointer stays valid after the move below, as the group then owns the object; it must
    // not be used once the group is gone.
    CountingObject* counter = child.get();
    CsgGroup g(nullptr, CSG_UNION);
    g.addObject(std::move(child));
    // The plane yields no tree and is left out; the volume of 2 below would not come out if it
    // took part in the union.
    g.addObject(std::make_unique<CsgPlane>(nullptr, std::vector<float>{0, 1, 0}, 0.0));
    // Transforms apply in the order added: the unit cube is scaled to x from 0 to 2, then moved to
    // 10 to 12, so 11.5 is inside. The other order would give 20 to 22.
    g.addTransform(std::make_unique<CsgTransform>(TRANSFORM_SCALE, Vec3(2, 1, 1)));
    g.addTransform(std::make_unique<CsgTransform>(TRANSFORM_TRANSLATE, Vec3(10, 0, 0)));

    CsgTime times;
    const SpaceNodePtr first = g.build(&times);
    EXPECT_NEAR(volumeOf(first), 2.0, 1e-5);
    EXPECT_EQ(locate(first, 11.5f, 0.5f, 0.5f), -1);
    EXPECT_EQ(locate(first, 0.5f, 0.5f, 0.5f), 1);
    EXPECT_EQ(g.build(&times), first);
    EXPECT_EQ(counter->builds, 1);
    // the child's tree is not changed by the group's transform
    EXPECT_EQ(locate(counter->tree, 0.5f, 0.5f, 0.5f), -1);
}

// A result without a tree is not kept, so each build asks the children again and the count reaches
// 2. The torus, the camera and the empty union give no tree either; had one of them done so, the
// group would have returned it.
TEST(CsgGroupBuild, GroupsWithoutGeometryGiveNoTreeAndBuildAgain)
{
    auto nothing = std::make_unique<CountingObject>(SpaceNodePtr());
    CountingObject* counter = nothing.get();
    CsgGroup g(nullptr, CSG_INTERSECTION);
    g.addObject(std::move(nothing));
    g.addObject(std::make_unique<CsgTorus>(nullptr, 2, 0.5));
    g.addObject(std::make_unique<CsgCamera>(nullptr));
    g.addObject(std::make_unique<CsgGroup>(nullptr, CSG_UNION));
    CsgTime times;
    EXPECT_FALSE(g.build(&times));
    EXPECT_FALSE(g.build(&times));
    EXPECT_EQ(counter->builds, 2);
    // A group with no children at all gives no tree and no error.
    EXPECT_FALSE(CsgGroup(nullptr, CSG_DIFFERENCE).build(&times));
}

TEST(CsgGroupBuild, ChildrenWithoutTreesAreLeftOutOfTheOperation)
{
    // The plane would otherwise empty the intersection.
    auto g = group(CSG_INTERSECTION, list(A(), std::make_unique<CsgPlane>(nullptr, std::vector<float>{1, 0, 0}, 1.0), B()));
    CsgTime times;
    EXPECT_NEAR(volumeOf(g->build(&times)), 1.0, 1e-5);
}

// A leaf has no faces to turn or move. The result must be inLeaf() itself, also after the
// translation.
TEST(CsgGroupBuild, InverseOfALeafIsTheOtherLeaf)
{
    CsgGroup g(nullptr, CSG_INVERSE);
    g.addObject(std::make_unique<CountingObject>(outLeaf()));
    g.addTransform(std::make_unique<CsgTransform>(TRANSFORM_TRANSLATE, Vec3(1, 0, 0)));
    CsgTime times;
    EXPECT_EQ(g.build(&times), inLeaf());
}

TEST(CsgGroupBuild, RefusedOperations)
{
    {
        // refused before any child is built
        auto first = std::make_unique<CountingObject>(inLeaf());
        // Kept to show that the number of children is checked first: the count stays 0 after the
        // refusal.
        CountingObject* counter = first.get();
        CsgGroup g(nullptr, CSG_INVERSE);
        g.addObject(std::move(first));
        g.addObject(A());
        EXPECT_EQ(buildError(g), "more than one child object not allowed for 'inverse' or '_reconstruct'");
        EXPECT_EQ(counter->builds, 0);
        EXPECT_FALSE(g.cachedTree());
    }
    auto reconstruct = group(CSG_RECONSTRUCT, list(A(), B()));
    EXPECT_EQ(buildError(*reconstruct), "more than one child object not allowed for 'inverse' or '_reconstruct'");
    auto symmetric = group(CSG_SYMMETRIC_DIFFERENCE, list(A(), B()));
    // Here the error comes from merging the two children, not from a check on their number. The
    // failed group must keep no tree.
    EXPECT_EQ(buildError(*symmetric), "CsgUtil::merge() : unsupported operation");
    EXPECT_FALSE(symmetric->cachedTree());
    // a failing child passes its error through
    auto failing = group(CSG_UNION, list(A(), group(CSG_SYMMETRIC_DIFFERENCE, list(A(), B()))));
    EXPECT_EQ(buildError(*failing), "CsgUtil::merge() : unsupported operation");
}

TEST(CsgGroupBuild, ReferencesToOneDeclaredObjectBuildItOnce)
{
    auto declared = std::make_unique<CountingObject>(CsgBox(nullptr, Vec3(0, 0, 0), Vec3(1, 1, 1)).build(nullptr));
    // Both references hold this raw pointer. The scene takes ownership through adoptDeclared
    // further down, which leaves the address unchanged.
    CountingObject* counter = declared.get();
    CsgGroup scene(nullptr, CSG_UNION);
    // The extra group carries the translation, so it moves only the second use of the object. The
    // cubes end up at x from 0 to 1 and from 3 to 4, with x = 2 in the gap, and the volume is 1 +
    // 1 = 2.
    auto moved = std::make_unique<CsgGroup>(&scene, CSG_OBJECT);
    moved->addObject(std::make_unique<CsgRef>(moved.get(), counter));
    moved->addTransform(std::make_unique<CsgTransform>(TRANSFORM_TRANSLATE, Vec3(3, 0, 0)));
    scene.addObject(std::make_unique<CsgRef>(&scene, counter));
    scene.addObject(std::move(moved));
    scene.adoptDeclared(std::move(declared));
    CsgTime times;
    const SpaceNodePtr t = scene.build(&times);
    EXPECT_NEAR(volumeOf(t), 2.0, 1e-5);
    EXPECT_EQ(locate(t, 0.5f, 0.5f, 0.5f), -1);
    EXPECT_EQ(locate(t, 3.5f, 0.5f, 0.5f), -1);
    EXPECT_EQ(locate(t, 2, 0.5f, 0.5f), 1);
    EXPECT_EQ(counter->builds, 2); // once per reference
}

// Declarations that wrap one another: each group holds a reference to the
// one before, so nesting grows without the statements nesting.
std::string buildChain(int levels, double& volume)
{
    // Owns the whole chain, since the references hold plain pointers into it. Growing the vector
    // moves the unique_ptrs but not the objects, so earlier pointers stay valid. The last entry is
    // the outermost group.
    std::vector<std::unique_ptr<CsgObject>> owned;
    owned.push_back(A());
    for (int i = 0; i < levels; ++i) {
        auto g = std::make_unique<CsgGroup>(nullptr, CSG_UNION);
        g->addObject(std::make_unique<CsgRef>(g.get(), owned.back().get()));
        owned.push_back(std::move(g));
    }
    CsgTime times;
    try {
        // Assigned only when the build succeeds; after an error the caller's volume keeps its
        // earlier value.
        volume = volumeOf(owned.back()->build(&times));
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

TEST(CsgGroupBuild, NestingDepthIsBounded)
{
    double volume = 0;
    // Exactly the allowed depth still builds, and one level more throws. The chain length follows
    // the constant, while the expected message spells out 4096.
    EXPECT_EQ(buildChain(CsgGroup::MAX_BUILD_DEPTH, volume), "");
    EXPECT_NEAR(volume, 8.0, 1e-5);
    EXPECT_EQ(buildChain(CsgGroup::MAX_BUILD_DEPTH + 1, volume),
              "CSG groups nested deeper than 4096 levels (through groups and object references)");
    // the count unwinds with the error: a shallow scene builds afterwards
    EXPECT_EQ(buildChain(3, volume), "");
}

TEST(CsgGroupBuild, CloneSharesTheTreeAndOwnsItsChildren)
{
    auto g = group(CSG_UNION, list(A(), B()));
    CsgTime times;
    const SpaceNodePtr t = g->build(&times);
    // clone() returns a raw pointer that the caller owns.
    std::unique_ptr<CsgObject> copy(g->clone());
    auto* cg = dynamic_cast<CsgGroup*>(copy.get());
    ASSERT_NE(cg, nullptr);
    // The copy has the tree already, without a build of its own.
    EXPECT_EQ(cg->cachedTree(), t);
    EXPECT_EQ(cg->type, CSG_UNION);
    ASSERT_EQ(cg->objects.size(), 2u);
    g.reset(); // the copy's children outlive the original
    // Builds the copy's B, of volume 2 * 2 * 2 = 8, after the original group has been destroyed.
    EXPECT_NEAR(volumeOf(cg->objects[1]->build(&times)), 8.0, 1e-5);
}

TEST(CsgUtilMerge, CodesAndTypesMapOntoTheTreeMerge)
{
    CsgTime times;
    const SpaceNodePtr a = A()->build(&times), b = B()->build(&times);
    struct Case {
        int32_t type;
        // The merge, object and box types join like a union, hence 15 for each of them.
        double volume;
    } byType[] = {{CSG_UNION, 15}, {CSG_MERGE, 15}, {CSG_OBJECT, 15}, {CSG_BOX, 15}, {CSG_INTERSECTION, 1}, {CSG_DIFFERENCE, 7}};
    for (const Case& c : byType)
        EXPECT_NEAR(volumeOf(CsgUtil::mergeByType(c.type, a, b)), c.volume, 1e-4) << c.type;
    EXPECT_NEAR(volumeOf(CsgUtil::merge(1, a, b)), 15, 1e-4);
    EXPECT_NEAR(volumeOf(CsgUtil::merge(2, a, b)), 1, 1e-4);
    // Code 3 takes the second tree from the first. The point lies in A only, so it stays in a
    // minus b and is missing from b minus a; a union would hold it both times.
    EXPECT_EQ(locate(CsgUtil::merge(3, a, b), 0.5f, 0.5f, 0.5f), -1);
    EXPECT_EQ(locate(CsgUtil::merge(3, b, a), 0.5f, 0.5f, 0.5f), 1);
    for (int code : {0, 4, 5, -1}) {
        try {
            CsgUtil::merge(code, a, b);
            // Without this line a code that was wrongly accepted would pass unnoticed, because the
            // check on the message runs only in the handler.
            ADD_FAILURE() << "code " << code << " accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "CsgUtil::merge() : unsupported operation");
        }
    }
    // the inputs are unchanged
    EXPECT_NEAR(volumeOf(a), 8, 1e-5);
    // Each merge above was given the same two trees, so a merge that changed its input would also
    // spoil the cases after it.
    EXPECT_NEAR(volumeOf(b), 8, 1e-5);
}

TEST(CsgUtilReconstruct, RebuildsTheSameSolidWithoutEmptyPartitions)
{
    CsgTime times;
    const SpaceNodePtr merged = CsgUtil::mergeByType(CSG_DIFFERENCE, A()->build(&times), B()->build(&times));
    const SpaceNodePtr rebuilt = CsgUtil::reconstruct(merged);
    EXPECT_NEAR(volumeOf(rebuilt), 7.0, 1e-4);
    EXPECT_EQ(SpaceTree::countEmptyPartitions(rebuilt), 0);
    EXPECT_TRUE(SpaceTree::consistent(rebuilt));
    EXPECT_EQ(locate(rebuilt, 1.5f, 1.5f, 1.5f), 1);
    EXPECT_EQ(locate(rebuilt, 1.5f, 0.5f, 1.5f), -1);
    // No tree at all is taken as empty space.
    EXPECT_EQ(CsgUtil::reconstruct(SpaceNodePtr()), outLeaf());
}

// A chain of `total` partitions down the negative side, the first `empty` of
// them without faces.
SpaceNodePtr chain(int total, int empty)
{
    // Built from the innermost node outwards, so i = 0 ends up as the root and the partitions
    // without faces are those nearest to it. With total 6 and empty 4, i = 5 and 4 get a face and
    // i = 3 to 0 get none.
    SpaceNodePtr t = inLeaf();
    for (int i = total - 1; i >= 0; --i) {
        const Plane plane(0, 1, 0, static_cast<float>(-i));
        FaceList faces;
        // Below this index the list stays as default-constructed; from here on it holds one unit
        // square at y = i.
        if (i >= empty) {
            faces = FaceList::make();
            const Vec3 square[] = {{0, float(i), 0}, {0, float(i), 1}, {1, float(i), 1}, {1, float(i), 0}};
            faces.edit().add(faceFromPositions(0, square, Vec3(0, 1, 0)));
        }
        t = SpaceNodePtr(new SpacePartition(Partition(plane, faces), t, outLeaf()));
    }
    return t;
}

// The limit is strict: 4 of 6 is more than half and asks for a rebuild, 3 of 6 and 1 of 2 are
// exactly half and do not.
TEST(CsgUtilRebuildTest, MoreThanHalfThePartitionsEmpty)
{
    struct Case {
        int total, empty;
        bool rebuild;
    } cases[] = {{6, 4, true}, {6, 3, false}, {6, 0, false}, {4, 3, true}, {2, 1, false}, {1, 1, true}};
    for (const Case& c : cases) {
        const SpaceNodePtr t = chain(c.total, c.empty);
        // Makes sure the chain has the length the case is about before its share of empty
        // partitions is judged.
        ASSERT_EQ(SpaceTree::countPartitions(t), c.total);
        EXPECT_EQ(CsgUtil::needsRebuild(t), c.rebuild) << c.empty << " of " << c.total;
    }
    // With no partitions there is no share to compare, so a leaf and a null tree both answer
    // false.
    EXPECT_FALSE(CsgUtil::needsRebuild(inLeaf()));
    EXPECT_FALSE(CsgUtil::needsRebuild(SpaceNodePtr()));
}

} // namespace

namespace {

std::unique_ptr<CsgObject> sphere(float x, double r, int resolution)
{
    return std::make_unique<CsgSphere>(nullptr, Vec3(x, 0, 0), r, resolution);
}

std::unique_ptr<CsgObject> inverse(std::unique_ptr<CsgObject> child)
{
    return group(CsgObject::CSG_INVERSE, list(std::move(child)));
}

} // namespace

// Solids that hold the point at infinity: complements, and unions or
// differences of them. Judged by classifying points, near and far, and by
// volume where the result is bounded.
TEST(CsgGroupBuild, UnboundedOperandsGiveTheRightSolid)
{
    // Stands in for infinity: far outside all the shapes, where only the unbounded part of a solid
    // can hold a point.
    const float far = 1e6f;
    struct Probe {
        Vec3 p;
        int where; // -1 inside, +1 outside
    };
    struct Case {
        const char* name;
        std::unique_ptr<CsgGroup> g;
        double volume; // of a bounded result; NaN for an unbounded one
        std::vector<Probe> probes;
    };
    std::vector<Case> cases;
    // The union covers all of space, so the intersection is the box.
    cases.push_back({"box within an all-space union",
                     group(CsgObject::CSG_INTERSECTION,
                           list(box(-1, -1, -1, 1, 1, 1),
                                group(CsgObject::CSG_UNION, list(inverse(sphere(0, 1, 4)), sphere(0, 1.5, 4))))),
                     8.0,
                     {{{0, 0, 0}, -1}, {{0.9f, 0.9f, 0.9f}, -1}, {{1.1f, 0, 0}, 1}, {{far, 0, 0}, 1}}});
    // The two spheres have the same centre and resolution, so the smaller lies within the larger
    // and the complement of one with the other leaves no gap.
    cases.push_back({"all-space union",
                     group(CsgObject::CSG_UNION, list(inverse(sphere(0, 1, 4)), sphere(0, 1.5, 4))),
                     NAN,
                     {{{0, 0, 0}, -1}, {{1.2f, 0, 0}, -1}, {{far, far, 0}, -1}, {{0, -far, far}, -1}}});
    cases.push_back({"all-space union, the other way round",
                     group(CsgObject::CSG_UNION, list(sphere(0, 1.5, 6), inverse(sphere(0, 1, 6)))),
                     NAN,
                     {{{0, 0, 0}, -1}, {{far, 0, 0}, -1}}});
    // Together the complements miss only what lies in both spheres, on the x axis the stretch
    // between 0 and 1. So 0.5 is outside, while -0.7 and 1.7 each lie in one sphere only and are
    // inside.
    cases.push_back({"union of two complements",
                     group(CsgObject::CSG_UNION, list(inverse(sphere(0, 1, 8)), inverse(sphere(1, 1, 8)))),
                     NAN,
                     {{{0.5f, 0, 0}, 1}, {{-0.7f, 0, 0}, -1}, {{1.7f, 0, 0}, -1}, {{far, 0, 0}, -1}, {{0, 0, -far}, -1}}});
    // Taking away the complement of the big box keeps what lies in it: a cube of side 3 less the
    // unit cube, 27 - 1 = 26.
    cases.push_back({"difference of complements",
                     group(CsgObject::CSG_DIFFERENCE, list(inverse(box(0, 0, 0, 1, 1, 1)), inverse(box(-1, -1, -1, 2, 2, 2)))),
                     26.0,
                     {{{1.5f, 1.5f, 1.5f}, -1}, {{0.5f, 0.5f, 0.5f}, 1}, {{3, 0, 0}, 1}, {{far, 0, 0}, 1}}});
    // Nothing is left, yet a tree must still come back, with volume 0 and all points outside.
    cases.push_back({"complement minus all space",
                     group(CsgObject::CSG_DIFFERENCE,
                           list(inverse(sphere(0, 1, 6)),
                                group(CsgObject::CSG_UNION, list(inverse(sphere(0, 1, 4)), sphere(0, 1.5, 4))))),
                     0.0,
                     {{{0, 0, 0}, 1}, {{2, 0, 0}, 1}, {{far, 0, 0}, 1}}});
    for (Case& c : cases) {
        CsgTime times;
        const SpaceNodePtr t = c.g->build(&times);
        ASSERT_TRUE(t) << c.name;
        // NaN compares unequal to everything, itself included, so the unbounded cases have to be
        // picked out with isnan.
        if (!std::isnan(c.volume)) {
            EXPECT_NEAR(volumeOf(t), c.volume, 1e-4) << c.name;
        }
        for (const Probe& probe : c.probes)
            EXPECT_EQ(locate(t, probe.p.x, probe.p.y, probe.p.z), probe.where)
                << c.name << " at " << probe.p.x << " " << probe.p.y << " " << probe.p.z;
    }
}

// Without faces the surface cannot tell all of space from none of it, so the answer has to come
// from the leaves. The same construction is tried as it is and inverted, and must give the in leaf
// and then the out leaf.
TEST(CsgUtilReconstruct, ATreeWithoutFacesComesBackAsTheLeafItHolds)
{
    CsgTime times;
    auto all = group(CsgObject::CSG_UNION, list(inverse(sphere(0, 1, 4)), sphere(0, 1.5, 4)));
    const SpaceNodePtr everything = all->build(&times);
    EXPECT_TRUE(isInLeaf(CsgUtil::reconstruct(everything)));
    EXPECT_TRUE(isInLeaf(CsgUtil::uniformLeaf(everything)));
    SpaceNodePtr nothing = everything;
    SpaceTree::invert(nothing);
    EXPECT_TRUE(isOutLeaf(CsgUtil::reconstruct(nothing)));
    EXPECT_TRUE(isInLeaf(CsgUtil::reconstruct(inLeaf())));
    EXPECT_TRUE(isOutLeaf(CsgUtil::reconstruct(outLeaf())));
}
