/*
 * Parses short scene texts with groups, declarations, references and includes, and compares the
 * object tree with a compact description such as union(null,object(ref>sphere)). The outermost
 * union is the scene itself, and a #declare at the top level shows up in it as null, so the child
 * indices used in the checks count declarations too. The checks cover what the description leaves
 * out, such as transforms, parents and the targets of references. The include tests change the
 * working directory or write a chain of temporary files to pin the limit of 64 nested files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "csg/csgtransform.h"
#include "povtestsupport.h"

using povtest::as;
using povtest::child;
using povtest::describe;

namespace {

// One row of the table below cuts off the first nine characters, "#include ", to keep just the
// quoted path, so this prefix must keep its length.
std::string includeOf(const std::string& fixture)
{
    return "#include \"" + povtest::dataPath(fixture) + "\"";
}

// The index includes the null entries: after a single #declare, the first object is at 1.
CsgGroup* groupAt(CsgGroup* scene, std::size_t index)
{
    return as<CsgGroup>(child(scene, index));
}

TEST(PovGroupParsers, BuildGroupsReferencesDeclarationsAndIncludes)
{
    struct Case {
        std::string text;
        std::string shape;
        std::function<void(CsgGroup*)> check; // may be empty
    };
    // A camera in a union and a light source in a difference are accepted but leave no child,
    // while "object" keeps its camera. In the descriptions, "ref>" is followed by the target of
    // the reference.
    const Case cases[] = {
        {"union { }", "union(union())", {}},
        {"union { sphere { <0,0,0>, 1 } translate <1,0,0> }", "union(union(sphere))",
         [](CsgGroup* scene) {
             // The translate follows the sphere's closing brace, so it belongs to the union and
             // the sphere's own list stays empty.
             CsgGroup* group = groupAt(scene, 0);
             ASSERT_EQ(group->transforms.size(), 1u);
             EXPECT_EQ(group->transforms[0]->type, TRANSFORM_TRANSLATE);
             EXPECT_TRUE(child(group, 0)->transforms.empty());
             EXPECT_EQ(group->parent, scene);
             EXPECT_EQ(child(group, 0)->parent, group);
         }},
        {"union { sphere { <0,0,0>, 1 } camera { location <0,0,-5> } }", "union(union(sphere))", {}},
        {"difference { box { <0,0,0>, <2,2,2> } sphere { <0,0,0>, 1 } light_source { <0,0,0> } "
         "cone { <0,0,0>, 1, <0,1,0>, 0 } }",
         "union(difference(box,sphere,cone))", {}},
        {"intersection { merge { box { <0,0,0>, <1,1,1> } } inverse { torus { 1, 2 } } }",
         "union(intersection(merge(box),inverse(torus)))", {}},
        {"symmetric_difference { plane { y, 0 } wedge { <0,0,0>, <1,1,1> } }",
         "union(symmetric_difference(plane,wedge))", {}},
        {"object { camera { } }", "union(object(camera))", {}}, // kept inside "object"
        {"object { union { } translate x }", "union(object(union()))",
         [](CsgGroup* scene) { EXPECT_EQ(groupAt(scene, 0)->transforms.size(), 1u); }},
        {"#declare Ball = sphere { <0,0,0>, 1 scale <3,3,3> } object { Ball scale <2,2,2> }",
         "union(null,object(ref>sphere))",
         [](CsgGroup* scene) {
             // The two scales stay apart: 2 on the object statement and 3 on the declared sphere,
             // with no combined value stored on either.
             CsgGroup* object = groupAt(scene, 1);
             ASSERT_EQ(object->transforms.size(), 1u); // the statement's own
             EXPECT_EQ(object->transforms[0]->vector, Vec3(2, 2, 2));
             auto* ref = as<CsgRef>(child(object, 0));
             ASSERT_EQ(scene->declared.size(), 1u);
             // The scene's declared list holds the object and the reference only points to it, so
             // the addresses must be equal. The target has no parent, as it is not itself a child
             // in the tree.
             EXPECT_EQ(ref->target, scene->declared[0].get());
             EXPECT_EQ(ref->parent, object);
             ASSERT_EQ(ref->target->transforms.size(), 1u); // the declared object's own
             EXPECT_EQ(ref->target->transforms[0]->vector, Vec3(3, 3, 3));
             EXPECT_EQ(ref->target->parent, nullptr);
         }},
        {"#declare B = box { <0,0,0>, <1,1,1> } object { B } object { B }",
         "union(null,object(ref>box),object(ref>box))",
         [](CsgGroup* scene) {
             // Using a name twice gives two references to one shared object, not a copy for each
             // use.
             EXPECT_EQ(as<CsgRef>(child(groupAt(scene, 1), 0))->target,
                       as<CsgRef>(child(groupAt(scene, 2), 0))->target);
         }},
        // A redefined name leaves earlier references pointing at the first object.
        {"#declare B = sphere { <0,0,0>, 4 } object { B } #declare B = box { <0,0,0>, <1,1,1> } "
         "object { B }",
         "union(null,object(ref>sphere),null,object(ref>box))",
         [](CsgGroup* scene) {
             // The replaced sphere has to stay in the list next to the box, or the first reference
             // would be left dangling. The radius of 4 shows that it still leads to the sphere.
             EXPECT_EQ(scene->declared.size(), 2u);
             auto* first = as<CsgSphere>(as<CsgRef>(child(groupAt(scene, 1), 0))->target);
             ASSERT_NE(first, nullptr);
             EXPECT_DOUBLE_EQ(first->radius, 4);
         }},
        // A declaration inside a group that fails still leaves its object alive.
        {"union { #declare Inner = sphere { <0,0,0>, 5 } oops } object { Inner }", "union()",
         [](CsgGroup* scene) { EXPECT_EQ(scene->declared.size(), 1u); }},
        {"#declare A = sphere { <0,0,0>, 1 } #declare Copy = object { A translate x } object { Copy }",
         "union(null,null,object(ref>object(ref>sphere)))", {}},
        {"#declare C = camera { location <0,0,0> } object { C }", "union(null,object(ref>camera))", {}},
        {"#declare S = #declare T = 1 object { S }", "union(null,object(ref>null))", {}},
        {"#declare V = <1,2,3> box { <0,0,0>, <1,1,1> translate V }", "union(null,box)",
         [](CsgGroup* scene) {
             // The declaration of V takes index 0, so the box is child 1.
             ASSERT_EQ(child(scene, 1)->transforms.size(), 1u);
             EXPECT_EQ(child(scene, 1)->transforms[0]->vector, Vec3(1, 2, 3));
         }},
        {"#declare R = 2 #declare R = 3 sphere { <0,0,0>, R }", "union(null,null,sphere)",
         [](CsgGroup* scene) {
             // Two declarations come first, which puts the sphere at index 2. A number can be
             // redefined too, and the latest value, 3, is used.
             auto* sphere = as<CsgSphere>(child(scene, 2));
             ASSERT_NE(sphere, nullptr);
             EXPECT_DOUBLE_EQ(sphere->radius, 3);
         }},
        {"#declare sphere = 1", "union(null)", {}}, // a reserved word can be given a value
        {includeOf("pov_include_ball.pov") + " object { Ball }",
         "union(union(null,box),object(ref>sphere))",
         [](CsgGroup* scene) {
             // The content of an included file forms a union of its own, but unlike a union
             // written in braces it has no parent set.
             EXPECT_EQ(groupAt(scene, 0)->parent, nullptr);
             EXPECT_EQ(groupAt(scene, 0)->type, CSG_UNION);
         }},
        {"union { " + includeOf("pov_include_ball.pov") + " }", "union(union(union(null,box)))", {}},
        {"#include skipped words " + includeOf("pov_include_ball.pov").substr(9),
         "union(union(null,box))", {}},
    };
    for (const Case& c : cases) {
        povtest::Parsed parsed = povtest::parse(c.text);
        // Stops the test here, as describe and the checks need a scene to work on.
        ASSERT_NE(parsed.scene, nullptr) << c.text;
        EXPECT_EQ(describe(parsed.scene.get()), c.shape) << c.text;
        // Calling an empty std::function would throw std::bad_function_call.
        if (c.check)
            c.check(parsed.scene.get());
    }
}

// Runs a test with the working directory changed, restoring it afterwards.
class WorkingDirectory {
public:
    // The old path is read in the initializer list, before the body moves away from it. If the
    // move throws, the destructor does not run, and there is nothing to undo.
    explicit WorkingDirectory(const std::filesystem::path& path)
        : saved_(std::filesystem::current_path())
    {
        std::filesystem::current_path(path);
    }
    ~WorkingDirectory() { std::filesystem::current_path(saved_); }

private:
    std::filesystem::path saved_;
};

TEST(PovGroupParsers, IncludePathsAreRelativeToTheWorkingDirectory)
{
    // The fixture names below carry no folder, so they can be found only while this guard is
    // alive.
    WorkingDirectory in(FACETFORGE_TEST_DATA);
    povtest::Parsed parsed = povtest::parse("#include \"pov_include_nested.pov\"");
    EXPECT_EQ(describe(parsed.scene.get()), "union(union(union(null,box),sphere))");
    // A file that includes itself is stopped by the depth limit, with the same message as a chain
    // that is too long.
    EXPECT_EQ(povtest::parseError("#include \"pov_include_self.pov\""),
              "#include : nesting deeper than 64 files (include cycle?)");
}

TEST(PovGroupParsers, IncludesNestUpToSixtyFourFiles)
{
    // The process id in the name keeps test runs that happen at the same time out of each other's
    // files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pov_include_chain_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto file = [&](int i) { return (folder / ("f" + std::to_string(i) + ".pov")).string(); };
    // f1 includes f2 ... up to f65, which holds a box.
    for (int i = 1; i <= 65; ++i) {
        // The stream closes at the end of each pass, so the whole chain is on disk before the
        // first parse.
        std::ofstream out(file(i));
        if (i < 65)
            out << "#include \"" << file(i + 1) << "\"\n";
        else
            out << "box { <0,0,0>, <1,1,1> }\n";
    }
    // Goes down through groups with exactly one child and returns how many it passed before
    // reaching a box. A group with more or fewer children, or an end that is not a box, gives -1.
    const auto depthOfBox = [](const CsgObject* object) {
        int depth = 0;
        while (const auto* group = dynamic_cast<const CsgGroup*>(object)) {
            if (group->objects.size() != 1)
                return -1;
            object = group->objects[0].get();
            ++depth;
        }
        return describe(object) == "box" ? depth : -1;
    };
    // Starting at f2 opens f2 to f65, which is 64 files and just within the limit. Starting at f1
    // adds one more and has to fail.
    povtest::Parsed sixtyFour = povtest::parse("#include \"" + file(2) + "\"");
    EXPECT_EQ(depthOfBox(sixtyFour.scene.get()), 65); // the scene and 64 included files
    EXPECT_EQ(povtest::parseError("#include \"" + file(1) + "\""),
              "#include : nesting deeper than 64 files (include cycle?)");
    std::filesystem::remove_all(folder);
}

} // namespace
