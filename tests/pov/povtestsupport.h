/*
 * Helpers for tests that parse scene text and check what comes out. The text goes through parse,
 * which returns the scene and its warnings, or through parseError, which turns a thrown error into
 * its message. The object tree is then checked either by stepping down it with child and as, which
 * record a failure and return null where the tree differs, or by comparing the string that
 * describe builds from it.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "csg/csgcone.h"
#include "csg/csgcylinder.h"
#include "csg/csggroup.h"
#include "csg/csgnull.h"
#include "csg/csgobject.h"
#include "csg/csgpolyhedron.h"
#include "csg/csgref.h"
#include "csg/csgsphere.h"
#include "pov/povparser.h"

namespace povtest {

// A copy of a text in a heap block of exactly its size plus the NUL, so that
// the address sanitizer reports any read past the end of the text.
class ExactText {
public:
    explicit ExactText(const std::string& text) : data_(new char[text.size() + 1])
    {
        // Copies by size, not up to a NUL, so texts with NUL bytes inside arrive whole.
        std::memcpy(data_.get(), text.data(), text.size());
        data_[text.size()] = '\0';
    }
    const char* get() const { return data_.get(); }

private:
    std::unique_ptr<char[]> data_;
};

struct Parsed {
    std::unique_ptr<CsgGroup> scene;
    std::string warnings;
};

// parseScene with the warnings collected instead of printed.
inline Parsed parse(const std::string& text, const std::string& name = "scene.pov")
{
    // This copy is freed on return while the scene lives on, so the scene must not keep pointers
    // into the text.
    ExactText exact(text);
    std::ostringstream warnings;
    Parsed result;
    result.scene.reset(parseScene(exact.get(), name, warnings));
    result.warnings = warnings.str();
    return result;
}

// The message of the error that parsing the text raises ("" when none).
inline std::string parseError(const std::string& text)
{
    try {
        // The scene is discarded at once; exceptions of other types than std::runtime_error pass
        // through to the test.
        parse(text);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

// A failed cast records a failure but does not stop the test, so callers have to expect null. A
// null object fails in the same way.
template <class T>
T* as(CsgObject* object)
{
    T* result = dynamic_cast<T*>(object);
    EXPECT_NE(result, nullptr) << "object is not a " << typeid(T).name();
    return result;
}

inline CsgObject* child(const CsgGroup* group, std::size_t index)
{
    // Null is accepted so that the result of a failed as can be passed straight in.
    if (group == nullptr || index >= group->objects.size()) {
        ADD_FAILURE() << "group has no child " << index;
        return nullptr;
    }
    return group->objects[index].get();
}

// The shape of an object tree: "union(sphere,object(ref>box))".
inline std::string describe(const CsgObject* object)
{
    if (object == nullptr)
        return "none";
    // Groups and references are matched by dynamic_cast, so classes derived from them count too.
    if (const auto* group = dynamic_cast<const CsgGroup*>(object)) {
        std::string name;
        switch (group->type) {
        case CSG_OBJECT: name = "object"; break;
        case CSG_INVERSE: name = "inverse"; break;
        case CSG_UNION: name = "union"; break;
        case CSG_INTERSECTION: name = "intersection"; break;
        case CSG_DIFFERENCE: name = "difference"; break;
        case CSG_MERGE: name = "merge"; break;
        case CSG_SYMMETRIC_DIFFERENCE: name = "symmetric_difference"; break;
        case CSG_RECONSTRUCT: name = "_reconstruct"; break;
        default: name = "group" + std::to_string(group->type); break;
        }
        name += "(";
        for (std::size_t i = 0; i < group->objects.size(); ++i)
        {
            name += i ? "," : "";
            name += describe(group->objects[i].get());
        }
        return name + ")";
    }
    // A reference is followed into its target; one without a target gives "ref>none".
    if (const auto* ref = dynamic_cast<const CsgRef*>(object)) {
        std::string text = "ref>";
        text += describe(ref->target);
        return text;
    }
    // From here the exact type decides: an object of a class derived from CsgBox would give
    // "unknown", not "box".
    const std::type_info& type = typeid(*object);
    if (type == typeid(CsgSphere)) return "sphere";
    if (type == typeid(CsgPlane)) return "plane";
    if (type == typeid(CsgBox)) return "box";
    if (type == typeid(CsgCylinder)) return "cylinder";
    if (type == typeid(CsgCone)) return "cone";
    if (type == typeid(CsgTorus)) return "torus";
    if (type == typeid(CsgPyramid)) return "pyramid";
    if (type == typeid(CsgWedge)) return "wedge";
    if (type == typeid(CsgNull)) return "null";
    if (type == typeid(CsgCamera)) return "camera";
    if (type == typeid(CsgLightSource)) return "light_source";
    if (type == typeid(CsgPigment)) return "pigment";
    if (type == typeid(CsgFinish)) return "finish";
    if (type == typeid(CsgMaterial)) return "material";
    if (type == typeid(CsgGlobalSettings)) return "global_settings";
    if (type == typeid(CsgDefaultSpec)) return "default";
    if (type == typeid(CsgTexture)) return "texture";
    if (type == typeid(CsgBackground)) return "background";
    return "unknown";
}

inline std::string dataPath(const std::string& name)
{
    return std::string(FACETFORGE_TEST_DATA) + "/" + name;
}

} // namespace povtest
