#pragma once

#include <vector>

#include "csg/csgobject.h"

// Objects that build nothing: the result of a declaration, planes, tori, and
// the scene settings whose contents the parser skips.

class CsgNull : public CsgObject {
public:
    explicit CsgNull(CsgObject* parent) : CsgObject(parent) {}
    CsgObject* clone() const override { return new CsgNull(*this); }
};

class CsgPlane : public CsgObject {
public:
    CsgPlane(CsgObject* parent, const std::vector<float>& normal, double distance)
        : CsgObject(parent), normal(normal), distance(distance) {}
    CsgObject* clone() const override { return new CsgPlane(*this); }

    std::vector<float> normal; // all components as given
    double distance;
};

class CsgTorus : public CsgObject {
public:
    CsgTorus(CsgObject* parent, double majorRadius, double minorRadius)
        : CsgObject(parent), majorRadius(majorRadius), minorRadius(minorRadius) {}
    CsgObject* clone() const override { return new CsgTorus(*this); }

    double majorRadius;
    double minorRadius;
};

// A statement that describes rendering only; its parser consumed the block
// through the closing brace.
class CsgSceneSetting : public CsgObject {
public:
    explicit CsgSceneSetting(CsgObject* parent) : CsgObject(parent) {}
    bool isSceneSetting() const override { return true; }
};

#define FF_CSG_SCENE_SETTING(Name)                                              \
    class Name : public CsgSceneSetting {                                       \
    public:                                                                     \
        explicit Name(CsgObject* parent) : CsgSceneSetting(parent) {}          \
        CsgObject* clone() const override { return new Name(*this); }          \
    };

FF_CSG_SCENE_SETTING(CsgLightSource)
FF_CSG_SCENE_SETTING(CsgGlobalSettings)
FF_CSG_SCENE_SETTING(CsgDefaultSpec)
FF_CSG_SCENE_SETTING(CsgTexture)
FF_CSG_SCENE_SETTING(CsgBackground)
FF_CSG_SCENE_SETTING(CsgPigment)
FF_CSG_SCENE_SETTING(CsgFinish)
FF_CSG_SCENE_SETTING(CsgMaterial)

#undef FF_CSG_SCENE_SETTING

class CsgCamera : public CsgSceneSetting {
public:
    explicit CsgCamera(CsgObject* parent) : CsgSceneSetting(parent) {}
    CsgObject* clone() const override { return new CsgCamera(*this); }

    // Never filled: the camera's block is skipped.
    std::vector<float> location, lookAt, right, up, sky;
};
