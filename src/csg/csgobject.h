#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "csg/buildrun.h"
#include "csg/csgtime.h"
#include "csg/csgtransform.h"
#include "math/matrixpair.h"
#include "space/spacenode.h"

// Object type codes, shared with the statement codes of the scene parser.
// Codes 5, 10 and 11 name nothing.
enum CsgType : int32_t {
    CSG_NONE = 0,
    CSG_SPHERE = 1,
    CSG_PLANE = 2,
    CSG_BOX = 3,
    CSG_CYLINDER = 4,
    CSG_CONE = 6,
    CSG_TORUS = 7,
    CSG_PYRAMID = 8,
    CSG_WEDGE = 9,
    CSG_OBJECT = 12,
    CSG_INVERSE = 13,
    CSG_UNION = 14,
    CSG_INTERSECTION = 15,
    CSG_DIFFERENCE = 16,
    CSG_MERGE = 17,
    CSG_SYMMETRIC_DIFFERENCE = 18,
    CSG_CAMERA = 19,
    CSG_LIGHT_SOURCE = 20,
    CSG_PIGMENT = 21,
    CSG_FINISH = 22,
    CSG_MATERIAL = 23,
    CSG_GLOBAL_SETTINGS = 24,
    CSG_DEFAULT = 25,
    CSG_TEXTURE = 26,
    CSG_BACKGROUND = 27,
    CSG_RECONSTRUCT = 28,
    CSG_DECLARE = 29,
    CSG_INCLUDE = 30,
};

// Base of every scene object. Objects own their transformation records; a
// group owns its children (see CsgGroup).
class CsgObject {
public:
    using enum CsgType;

    explicit CsgObject(CsgObject* parent) : parent(parent) {}
    // Copies the parent pointer and deep-copies the transformation records.
    CsgObject(const CsgObject& other);
    CsgObject& operator=(const CsgObject&) = delete;

    virtual ~CsgObject();
    virtual CsgObject* clone() const = 0;
    virtual bool isSceneSetting() const { return false; }
    // Composite of `transforms` in list order (first written, first applied).
    virtual MatrixPair transform() const;
    // The object's tree, or a null handle when it has none. Adds the time
    // spent to counters of the run's times (which may be null); its merges
    // report to the run's log.
    SpaceNodePtr build(const BuildRun& run) { return buildTree(run); }
    // With the process's standard merge log.
    SpaceNodePtr build(CsgTime* times) { return buildTree(BuildRun(times)); }
    virtual bool isSolid() const { return false; }
    virtual bool isLeaf() const { return true; }
    // Whether the solid may reach infinitely far (a half-space, an inverse):
    // then its faces need not enclose it.
    virtual bool mayBeUnbounded() const { return false; }

    // Appends a record; the object takes ownership.
    void addTransform(std::unique_ptr<CsgTransform> t) { transforms.push_back(std::move(t)); }
    void addTransform(CsgTransform* t) { transforms.emplace_back(t); }

    CsgObject* parent = nullptr; // stored and copied, never used for a decision
    std::vector<std::unique_ptr<CsgTransform>> transforms;

protected:
    // What build does, for each kind of object.
    virtual SpaceNodePtr buildTree(const BuildRun& run)
    {
        (void)run;
        return SpaceNodePtr();
    }
};
