/*
 * Checks the extension test against a table of names and the file reader against real files in a
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <string>

#include "io/tempdir.h"
#include "util/fileutil.h"

namespace {

TEST(FileUtil, HasExtension)
{
    struct Case {
        const char* name;
        const char* ext;
        bool expected;
    } cases[] = {
        {"a.pov", ".pov", true}, {"A.POV", ".pov", true}, {"a.PoV", ".POV", true}, {".pov", ".pov", true},
        {"pov", ".pov", false},  {"a.pov ", ".pov", false}, {"a.povx", ".pov", false}, {"", ".pov", false},
        {"a.pov", "", true},     {nullptr, ".pov", false}, {"a.pov", nullptr, false}, {nullptr, nullptr, false},
    };
    // A null on either side gives false, even when both are null, while an empty extension
    // matches. Null is replaced by a word because it must not be streamed as text.
    for (const Case& c : cases)
        EXPECT_EQ(hasExtension(c.name, c.ext), c.expected)
            << (c.name ? c.name : "null") << " " << (c.ext ? c.ext : "null");
}

TEST(FileUtil, ReadTextFileReturnsEveryByteOrNothing)
{
    TempDir dir;
    // The length is given because the text has a zero byte inside, where a plain C string would
    // end.
    const std::string bytes("sphere {\0<0,0,0>, 1 }\r\n", 23);
    EXPECT_EQ(readTextFile(dir.write("a.pov", bytes)), bytes);
    EXPECT_EQ(readTextFile(dir.write("empty.pov", "")), "");
    EXPECT_EQ(readTextFile(dir.file("missing.pov")), "");
    EXPECT_EQ(readTextFile(dir.path().string()), ""); // a folder
}

} // namespace
