/*
 * Checks the table of output formats, the lookups by name and by path, and the choice of a format
 * from both. Entries are compared by address, so a lookup has to return the table's own entry and
 * not a copy. The file tests compare the first entry's writer with a direct call of the OBJ
 * writer, and check that writeOutputFile leaves no file behind when its callback throws.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>

#include "mesh/meshbuilder.h"
#include "output/objwriter.h"
#include "output/outputfile.h"
#include "output/outputformat.h"
#include "outputtestutil.h"

using namespace outtest;

namespace {

class OutputFileTest : public ScratchDir {};

TEST(OutputFormats, TheTableStartsWithObjAndNamesAreUnique)
{
    const auto& formats = outputFormats();
    ASSERT_FALSE(formats.empty());
    EXPECT_EQ(formats.front().name, "obj");
    EXPECT_EQ(formats.front().extension(), ".obj");
    // Both sets span the whole table. insert reports false for a value already present, so an
    // extension shared by two formats fails as surely as one listed twice.
    std::set<std::string_view> names, extensions;
    for (const OutputFormat& format : formats) {
        EXPECT_TRUE(names.insert(format.name).second) << format.name;
        ASSERT_FALSE(format.extensions.empty()) << format.name;
        for (std::string_view extension : format.extensions) {
            EXPECT_EQ(extension.front(), '.') << extension;
            EXPECT_TRUE(extensions.insert(extension).second) << extension;
        }
        EXPECT_NE(format.write, nullptr) << format.name;
        EXPECT_EQ(findOutputFormat(format.name), &format);
    }
}

TEST(OutputFormats, LookupsIgnoreCaseAndNeedAWholeExtension)
{
    // A name carries no dot and a path needs something before its extension: "obj" matches only by
    // name, "a.obj" only by path and ".obj" by neither. In "a.obj.txt" only the last extension
    // counts.
    const OutputFormat* obj = &outputFormats().front();
    struct Case {
        const char* text;
        const OutputFormat* byName;
        const OutputFormat* byPath;
    } cases[] = {
        {"obj", obj, nullptr},        {"OBJ", obj, nullptr},     {"a.obj", nullptr, obj},
        {"dir/A.OBJ", nullptr, obj}, {".obj", nullptr, nullptr}, {"aobj", nullptr, nullptr},
        {"a.obj.txt", nullptr, nullptr}, {"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findOutputFormat(c.text), c.byName) << c.text;
        EXPECT_EQ(outputFormatForPath(c.text), c.byPath) << c.text;
    }
}

TEST(OutputFormats, ChoosingAFormatPrefersTheNameThenThePath)
{
    const OutputFormat* obj = &outputFormats().front();
    // Without a name or a path, the first entry of the table is the default.
    EXPECT_EQ(&chooseOutputFormat("", ""), obj);
    EXPECT_EQ(&chooseOutputFormat("", "out/x.OBJ"), obj);
    EXPECT_EQ(&chooseOutputFormat("Obj", "x.anything"), obj);
    // An unknown name is an error even if the path would match, as with "xyz" and "x.obj": there
    // is no fallback from one to the other.
    struct Case {
        std::string name, path, error;
    } errors[] = {
        {"xyz", "", "unknown output format 'xyz'"},
        {"xyz", "x.obj", "unknown output format 'xyz'"},
        {"", "x.xyz", "no output format has the extension of 'x.xyz'"},
        {"", "obj", "no output format has the extension of 'obj'"},
    };
    for (const Case& c : errors) {
        try {
            chooseOutputFormat(c.name, c.path);
            ADD_FAILURE() << "no error for " << c.name << " " << c.path;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), c.error);
        }
    }
}

TEST_F(OutputFileTest, TheObjEntryWritesWhatTheObjWriterWrites)
{
    const IndexedMesh mesh = buildIndexedMesh(list({unitSquare(), face({{0, 0, 0}, {0, 0, 1, 0.5f, 1}, {0, 1, 0}})}));
    outputFormats().front().write(mesh, file("table.obj"), FormatOptions());
    writeObjFile(file("direct.obj"), ObjWriteOptions{true, true, true, false, false}, mesh);
    const std::string text = readFile(file("table.obj"));
    EXPECT_EQ(text, readFile(file("direct.obj")));
    EXPECT_EQ(text.substr(0, 15), "g object\n\ns off");
    EXPECT_NE(text.find("\nf 1/1/1 2/1/1 3/1/1 4/1/1\nf 1/1/2 5/2/2 4/1/2\n# 2 faces\n"), std::string::npos) << text;
}

TEST_F(OutputFileTest, AWriterThatFailsLeavesNoFileAndItsErrorPasses)
{
    const std::string path = file("broken.obj");
    try {
        // Text is sent before the throw, so there is partial output to discard.
        writeOutputFile(path, [](std::ostream& out) {
            out << "half a mesh";
            throw std::invalid_argument("mesh too odd");
        });
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "mesh too odd");
    }
    EXPECT_FALSE(std::filesystem::exists(path));

    // The failed attempt must not block a later write to the same path.
    writeOutputFile(path, [](std::ostream& out) { out << "whole"; });
    EXPECT_EQ(readFile(path), "whole");
}

} // namespace
