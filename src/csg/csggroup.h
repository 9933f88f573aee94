#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "csg/csgobject.h"
#include "csg/spatialunion.h"
#include "csg/treecache.h"

// A CSG operation over an ordered list of children. Builds once and caches
// the result (a group without geometry builds again each time).
class CsgGroup : public CsgObject {
public:
    // Builds of groups nested inside one another (directly or through
    // references) beyond this depth are refused rather than overflowing the
    // stack.
    static constexpr int MAX_BUILD_DEPTH = 4096;
    // Throws "CSG groups nested deeper than 4096 levels (...)" for a group
    // build that deep.
    static void requireDepthBelowLimit(const BuildRun& run);

    CsgGroup(CsgObject* parent, int32_t type) : CsgObject(parent), type(type) {}
    // The copy shares the cached tree and holds clones of the children (each
    // group owns its own children).
    CsgGroup(const CsgGroup& other);
    ~CsgGroup() override;

    CsgObject* clone() const override { return new CsgGroup(*this); }
    bool isSceneSetting() const override { return false; }
    SpaceNodePtr buildTree(const BuildRun& run) override;
    bool isSolid() const override { return false; }
    bool isLeaf() const override { return false; }
    bool mayBeUnbounded() const override;

    // Appends a child; the group takes ownership.
    void addObject(std::unique_ptr<CsgObject> child) { objects.push_back(std::move(child)); }
    void addObject(CsgObject* child) { objects.emplace_back(child); }

    // Keeps an object alive as long as the group without making it a child
    // (declared objects that references point to). Destroyed after the
    // children, in reverse order of adoption.
    void adoptDeclared(std::unique_ptr<CsgObject> object) { declared.push_back(std::move(object)); }
    void adoptDeclared(CsgObject* object) { declared.emplace_back(object); }

    // The built tree, or null before the first build that gave one.
    SpaceNodePtr cachedTree() const { return cache_.tree(); }

    std::vector<std::unique_ptr<CsgObject>> objects;
    int32_t type;
    std::vector<std::unique_ptr<CsgObject>> declared;

private:
    SpaceNodePtr buildHere(const BuildRun& run);
    SpaceNodePtr buildUncached(const BuildRun& run);
    // The clean mode's build of a union, intersection or difference:
    // children side by side, merges in a balanced order.
    SpaceNodePtr buildBalanced(const BuildRun& run);
    // A union or difference whose unions divide space among their solids
    // (csg/spatialunion.h).
    SpaceNodePtr buildSpatially(const BuildRun& run);
    // A child to build with the run it is built in, or (object null) a
    // nested union whose children were taken in its place.
    struct UnitedChild {
        CsgObject* object;
        BuildRun run;
    };
    // The children, a nested union without a transformation of its own
    // giving its children instead.
    void collectUnitedChildren(const BuildRun& run, std::vector<UnitedChild>& children);
    // Their trees, built side by side, in the children's order.
    static std::vector<UnionPart> buildParts(const BuildRun& run, const std::vector<UnitedChild>& children);

    TreeCache cache_;
};
