#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "csg/csggroup.h"
#include "csg/csgnull.h"
#include "csg/csgpolyhedron.h"
#include "csg/csgref.h"
#include "csg/csgsphere.h"
#include "csg/csgtime.h"
#include "math/matrix4.h"
#include "space/spaceleaf.h"

namespace {

// Counts its builds and hands out one fixed tree.
class CountingObject : public CsgObject {
public:
    explicit CountingObject(SpaceNodePtr tree) : CsgObject(nullptr), tree(std::move(tree)) {}
    CsgObject* clone() const override { return new CountingObject(*this); }
    SpaceNodePtr buildTree(const BuildRun&) override
    {
        ++builds;
        return tree;
    }
    SpaceNodePtr tree;
    int builds = 0;
};

TEST(CsgObjects, TheObjectsThatBuildNothingAnswerAsTheirKind)
{
    struct Case {
        std::unique_ptr<CsgObject> object;
        bool sceneSetting;
    };
    Case cases[12];
    int i = 0;
    cases[i++] = {std::make_unique<CsgNull>(nullptr), false};
    cases[i++] = {std::make_unique<CsgPlane>(nullptr, std::vector<float>{0, 1, 0, 9}, 2.0), false};
    cases[i++] = {std::make_unique<CsgTorus>(nullptr, 2.0, 0.5), false};
    cases[i++] = {std::make_unique<CsgCamera>(nullptr), true};
    cases[i++] = {std::make_unique<CsgLightSource>(nullptr), true};
    cases[i++] = {std::make_unique<CsgGlobalSettings>(nullptr), true};
    cases[i++] = {std::make_unique<CsgDefaultSpec>(nullptr), true};
    cases[i++] = {std::make_unique<CsgTexture>(nullptr), true};
    cases[i++] = {std::make_unique<CsgBackground>(nullptr), true};
    cases[i++] = {std::make_unique<CsgPigment>(nullptr), true};
    cases[i++] = {std::make_unique<CsgFinish>(nullptr), true};
    cases[i++] = {std::make_unique<CsgMaterial>(nullptr), true};
    CsgTime times;
    for (Case& c : cases) {
        EXPECT_EQ(c.object->isSceneSetting(), c.sceneSetting);
        EXPECT_FALSE(c.object->isSolid());
        EXPECT_TRUE(c.object->isLeaf());
        EXPECT_FALSE(c.object->build(&times));
        std::unique_ptr<CsgObject> copy(c.object->clone());
        EXPECT_EQ(typeid(*copy), typeid(*c.object));
        EXPECT_EQ(copy->isSceneSetting(), c.sceneSetting);
    }
    const CsgPlane plane(nullptr, std::vector<float>{0, 1, 0, 9}, 2.0);
    EXPECT_EQ(plane.normal.size(), 4u); // every component kept
}

TEST(CsgObjects, SolidsAndGroupsAnswerAsTheirKind)
{
    CsgBox box(nullptr, Vec3(0, 0, 0), Vec3(1, 1, 1));
    CsgGroup group(nullptr, CsgObject::CSG_UNION);
    EXPECT_TRUE(box.isSolid());
    EXPECT_TRUE(box.isLeaf());
    EXPECT_FALSE(box.isSceneSetting());
    EXPECT_FALSE(group.isSolid());
    EXPECT_FALSE(group.isLeaf());
    CsgRef toBox(nullptr, &box), toGroup(nullptr, &group);
    EXPECT_TRUE(toBox.isSolid());
    EXPECT_TRUE(toBox.isLeaf());
    EXPECT_FALSE(toGroup.isLeaf());
}

TEST(CsgObjects, CloneKeepsParentParametersAndAPrivateCopyOfTheTransforms)
{
    CsgGroup parent(nullptr, CsgObject::CSG_UNION);
    CsgSphere sphere(&parent, Vec3(1, 2, 3), 2.0, 8);
    sphere.addTransform(std::make_unique<CsgTransform>(TRANSFORM_TRANSLATE, Vec3(1, 0, 0)));
    std::unique_ptr<CsgObject> copy(sphere.clone());
    auto* s = dynamic_cast<CsgSphere*>(copy.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->parent, &parent);
    EXPECT_EQ(s->radius, 2.0);
    EXPECT_EQ(s->resolution, 8);
    ASSERT_EQ(s->transforms.size(), 1u);
    EXPECT_NE(s->transforms[0].get(), sphere.transforms[0].get());
    sphere.transforms.clear(); // the copy's records are its own
    EXPECT_FLOAT_EQ(transformPoint(Vec3(0, 0, 0), s->transform().forward).x, 1.0f);
}

TEST(CsgRefs, ANullTargetIsRefused)
{
    try {
        CsgRef ref(nullptr, nullptr);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CsgObjectRef::<constructor> ref cannot be null");
    }
}

TEST(CsgRefs, EachReferenceBuildsItsTargetOnceAndSharesTheTree)
{
    CountingObject target(inLeaf());
    CsgRef a(nullptr, &target), b(nullptr, &target);
    CsgTime times;
    const SpaceNodePtr first = a.build(&times);
    const SpaceNodePtr again = a.build(&times);
    EXPECT_EQ(target.builds, 1);
    EXPECT_EQ(first, again);
    EXPECT_EQ(b.build(&times), first);
    EXPECT_EQ(target.builds, 2);

    // The target's own transforms show through the reference.
    target.addTransform(std::make_unique<CsgTransform>(TRANSFORM_TRANSLATE, Vec3(0, 5, 0)));
    EXPECT_FLOAT_EQ(transformPoint(Vec3(0, 0, 0), a.transform().forward).y, 5.0f);
}

TEST(CsgTimeReport, PrintsEveryCounterInSecondsInItsFixedOrder)
{
    CsgTime t;
    t.mergeMs = 250;
    t.meshingMs = 1;
    t.inversionMs = 1500;
    t.constructionMs = 12345;
    t.transformMs = 0;
    std::ostringstream out;
    t.report(out);
    EXPECT_EQ(out.str(),
              "\n"
              "CSG Time(s)\n"
              "  meshing time        : 0.001s\n"
              "  construction time   : 12.345s\n"
              "  reconstruction time : 0s\n"
              "  inversion time      : 1.5s\n"
              "  transform time      : 0s\n"
              "  merge time          : 0.25s\n"
              "  --------------------- \n"
              "  total               : 14.096s\n");
}

} // namespace
