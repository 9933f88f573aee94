#pragma once

#include "csg/csgobject.h"
#include "csg/treecache.h"

// A use of a declared object. The target is not owned and must outlive the
// reference; its tree is built once and cached here.
class CsgRef : public CsgObject {
public:
    // Throws std::runtime_error("CsgObjectRef::<constructor> ref cannot be null")
    // when target is null.
    CsgRef(CsgObject* parent, CsgObject* target);
    CsgRef(const CsgRef& other) = default;
    ~CsgRef() override = default;

    CsgObject* clone() const override { return new CsgRef(*this); }
    bool isSceneSetting() const override { return false; }
    MatrixPair transform() const override { return target->transform(); }
    bool isSolid() const override { return target->isSolid(); }
    bool isLeaf() const override { return target->isLeaf(); }
    bool mayBeUnbounded() const override { return target->mayBeUnbounded(); }

    // The target's tree once built through this reference, else null.
    SpaceNodePtr cachedTree() const { return cache_.tree(); }

    CsgObject* target;

protected:
    SpaceNodePtr buildTree(const BuildRun& run) override;

private:
    TreeCache cache_;
};
