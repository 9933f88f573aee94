#pragma once

// Helpers for the scene reader's tests: read a scene text and return what
// its #debug lines printed, the error it raised, or the converted solid's
// boundary as polygons for the geometric checks.

#include <sstream>
#include <stdexcept>
#include <string>

#include "support/geometrycheck.h"
#include "povray/povrayerror.h"
#include "povray/povrayparser.h"
#include "csg/treecheck.h"

namespace povraytest {

inline PovrayOptions quietOptions(std::ostringstream& messages)
{
    PovrayOptions o;
    o.messages = &messages;
    return o;
}

// Everything the scene wrote with #debug, #warning and notes.
inline std::string messagesOf(const std::string& scene, PovrayOptions options = PovrayOptions())
{
    std::ostringstream messages;
    options.messages = &messages;
    PovrayParser parser(options);
    parser.parseText(scene, "test.pov");
    return messages.str();
}

// The message of the PovrayError the scene raises; empty when it reads.
inline std::string errorOf(const std::string& scene, PovrayOptions options = PovrayOptions())
{
    std::ostringstream messages;
    options.messages = &messages;
    try {
        PovrayParser parser(options);
        parser.parseText(scene, "test.pov");
    } catch (const PovrayError& e) {
        return e.what();
    }
    return std::string();
}

// The boundary of the converted scene.
inline geometrycheck::Surface surfaceOf(const std::string& scene, int segments = 16,
                                        std::string* messagesOut = nullptr)
{
    std::ostringstream messages;
    PovrayOptions options;
    options.messages = &messages;
    options.segments = segments;
    PovrayParser parser(options);
    std::unique_ptr<CsgGroup> group = parser.parseText(scene, "test.pov");
    const geometrycheck::Surface s = treecheck::surfaceOf(group->build(nullptr));
    if (messagesOut)
        *messagesOut = messages.str();
    return s;
}

inline bool inside(const geometrycheck::Surface& s, double x, double y, double z)
{
    return geometrycheck::winding(s, {x, y, z}) > 0.5;
}

} // namespace povraytest
