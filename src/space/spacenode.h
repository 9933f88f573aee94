#pragma once

// The nodes of a BSP tree and the owning handle they are held through.
// Trees are immutable values once built: operations make new nodes and share
// unchanged subtrees, so one subtree may belong to many trees at once.

#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "face/faceimpl.h"
#include "face/facelist.h"
#include "face/predicate.h"
#include "math/bounds.h"
#include "math/vec3.h"
#include "util/refcount.h"

class Partition;
class SpaceLeaf;
class SpacePartition;
struct SpaceSplit;
class SpaceNodePtr;

// Base of every shared node: refcount is the number of owners minus one, so a
// freshly constructed object has 0 and belongs to whoever created it. Every
// tree ends in the two shared leaves, so they are immortal instead of counted:
// their count never changes, and threads working on different trees do not
// contend for it.
class IRefCounted {
public:
    virtual ~IRefCounted() = default;

    // Owners beyond the first; 0 for an immortal object.
    int refcount() const noexcept { return count_.value(); }
    bool immortal() const noexcept { return immortal_; }

    void addOwner() const noexcept
    {
        if (!immortal_)
            count_.add();
    }
    // True when the caller was the last owner and must destroy the object;
    // never for an immortal one.
    bool dropOwner() const noexcept { return !immortal_ && count_.drop(); }

    // For an object that lives for the whole run; before other threads see it.
    void makeImmortal() noexcept { immortal_ = true; }

protected:
    IRefCounted() = default;
    // A copy is a new object with owners of its own (and mortal).
    IRefCounted(const IRefCounted&) noexcept {}
    IRefCounted& operator=(const IRefCounted&) = delete;

private:
    mutable RefCount count_;
    bool immortal_ = false;
};

// Where removeFaces judges a face that lies in one of the tree's planes: just
// in front of the face (+1) or just behind it (-1), as seen along the face's
// own normal, by whether the face came from the second tree of a merge
// (tagged FACEID_SPLIT_TREE) or not.
struct CoplanarRule {
    int look[2]; // [from the second tree]

    // The side of a node's plane (-1 negative, +1 positive) the face is judged on.
    int sideFor(bool fromSecondTree, bool facingOtherWay) const
    {
        const int l = look[fromSecondTree ? 1 : 0];
        return facingOtherWay ? -l : l;
    }

    // Every such face on the side of itself where removal of `kind` keeps a
    // face of the tree's own boundary: in front for -1, behind for +1.
    static constexpr CoplanarRule keeping(int kind) { return CoplanarRule{{-kind, -kind}}; }
};

// Half-size of the support square a tree cut lays into the cutting plane when
// both trees lie within it (a merge of larger trees uses a larger square).
inline constexpr double SUPPORT_BOX_HALF_SIZE = 1000.0;

// A node of a space tree: a leaf (all inside or all outside) or a partition.
// Nodes are never changed after they have been handed out (a partition may
// fill its bounds cache once), so every operation is const.
class ISpaceNode : public IRefCounted {
public:
    ~ISpaceNode() override = default;

    virtual const SpaceLeaf* asLeaf() const = 0;
    virtual SpaceLeaf* asLeaf() = 0;

    // This subtree cut by the plane of `by`: the part behind it, the part in
    // front of it, and `by` with the tree's faces that lie in that plane. A
    // partition lays a support square of the given half-size into the plane
    // first and removes its pieces afterwards. With spread, the two sides of
    // a large crossed subtree are cut at once on two threads; the result is
    // the same.
    virtual SpaceSplit splitTree(const Partition& by, double supportHalfSize = SUPPORT_BOX_HALF_SIZE,
                                 bool spread = false) const = 0;

    virtual const SpacePartition* asPartition() const = 0;
    virtual SpacePartition* asPartition() = 0;

    // Removes from `faces` what this subtree marks by `kind` (-1 faces inside
    // the solid, +1 faces outside); the survivors may come back cut along the
    // tree's planes. True when faces were removed. A face lying in one of the
    // tree's planes is judged as if moved a little to the side the rule gives.
    virtual bool removeFaces(FaceListImpl& faces, int kind, const CoplanarRule& rule) const = 0;

    // With faces in the tree's planes judged on the side that keeps them (a
    // tree's own boundary faces survive their own tree).
    bool removeFaces(FaceListImpl& faces, int kind) const
    {
        return removeFaces(faces, kind, CoplanarRule::keeping(kind));
    }

    // Sets reached[0] when the segment p-q reaches an inside cell, reached[1]
    // when it reaches an outside cell.
    virtual void traceSegment(const Vec3& p, const Vec3& q, bool reached[2]) const = 0;

    // -1 inside, +1 outside, 0 on the boundary.
    virtual int locatePoint(const Vec3& p) const = 0;

    // True when the segment p-q meets the solid's surface.
    virtual bool touchesSurface(const Vec3& p, const Vec3& q) const = 0;

    // The recursive cut behind splitTree, without a support square.
    virtual SpaceSplit splitTreeBy(const Partition& by, bool spread = false) const = 0;

    // The old pairwise merge, kept for the interface; SpaceTree::merge is the
    // merge the system uses.
    virtual SpaceNodePtr mergeWith(const SpaceNodePtr& other, int op) const = 0;
    virtual SpaceNodePtr recursemerge(const SpaceNodePtr& other, int op, const SpaceNodePtr& a,
                                      const SpaceNodePtr& b) const = 0;

    // 1 spanning a plane, 2 lying in a plane, 4 in an inside cell, 5 in an
    // outside cell.
    virtual int locateFace(const Face& f) const = 0;

    // Writes the node as an XML element, every line indented by two spaces per
    // level of indent: a leaf's type, or a partition's plane, its faces and
    // its two children (each replaced by a comment unless recursive).
    virtual void writeXml(std::ostream& out, int indent, bool recursive) const = 0;

    // Appends the faces of every partition's lists for which `keep` holds, in
    // pre-order (a node before its negative, then its positive subtree).
    virtual void collectFaces(FaceListImpl& out, const IPredicateT<Face>& keep) const = 0;

    // The box of all faces in the subtree; the empty box for a leaf.
    virtual Bounds bounds() const = 0;

protected:
    ISpaceNode() = default;
    ISpaceNode(const ISpaceNode&) = default;
};

// Frees a node whose last owner went away. Subtrees that lose their last owner
// with it are freed by a loop, not by recursion, so a chain of any depth can be
// released on an ordinary stack.
void destroySpaceNode(ISpaceNode* node) noexcept;

// Owning handle to a node, or null. Adopting a fresh object leaves its refcount
// alone; copying increments it; releasing decrements it and destroys the
// object when it was 0. An immortal node is neither counted nor destroyed.
class SpaceNodePtr {
public:
    constexpr SpaceNodePtr() noexcept = default;
    constexpr SpaceNodePtr(std::nullptr_t) noexcept {}
    // Adopts a freshly created node (refcount unchanged).
    explicit SpaceNodePtr(ISpaceNode* adopted) noexcept : node_(adopted) {}

    SpaceNodePtr(const SpaceNodePtr& other) noexcept : node_(other.node_)
    {
        if (node_ != nullptr)
            node_->addOwner();
    }
    SpaceNodePtr(SpaceNodePtr&& other) noexcept : node_(other.node_) { other.node_ = nullptr; }
    ~SpaceNodePtr() { release(); }

    SpaceNodePtr& operator=(const SpaceNodePtr& other) noexcept
    {
        if (node_ != other.node_) {
            if (other.node_ != nullptr)
                other.node_->addOwner();
            release();
            node_ = other.node_;
        }
        return *this;
    }
    SpaceNodePtr& operator=(SpaceNodePtr&& other) noexcept
    {
        if (this != &other) {
            ISpaceNode* taken = other.node_;
            other.node_ = nullptr;
            if (taken == node_ && taken != nullptr)
                taken->dropOwner(); // same object twice: keep one ownership
            else
                release();
            node_ = taken;
        }
        return *this;
    }

    // A new owner of a node already held elsewhere (refcount incremented).
    static SpaceNodePtr share(const ISpaceNode* node) noexcept
    {
        ISpaceNode* n = const_cast<ISpaceNode*>(node);
        if (n != nullptr)
            n->addOwner();
        return SpaceNodePtr(n);
    }

    ISpaceNode* get() const noexcept { return node_; }
    ISpaceNode* operator->() const noexcept { return node_; }
    ISpaceNode& operator*() const noexcept { return *node_; }
    explicit operator bool() const noexcept { return node_ != nullptr; }

    void reset() noexcept { release(); }

    // Gives up ownership without touching the refcount; the caller takes over.
    ISpaceNode* detach() noexcept
    {
        ISpaceNode* n = node_;
        node_ = nullptr;
        return n;
    }

    // Convenience for the many leaf tests of the tree code.
    const SpaceLeaf* leaf() const noexcept { return node_ != nullptr ? node_->asLeaf() : nullptr; }
    const SpacePartition* partition() const noexcept
    {
        return node_ != nullptr ? node_->asPartition() : nullptr;
    }

    friend bool operator==(const SpaceNodePtr& a, const SpaceNodePtr& b) noexcept
    {
        return a.node_ == b.node_;
    }
    friend bool operator!=(const SpaceNodePtr& a, const SpaceNodePtr& b) noexcept
    {
        return a.node_ != b.node_;
    }

private:
    void release() noexcept
    {
        ISpaceNode* n = node_;
        node_ = nullptr;
        if (n != nullptr && n->dropOwner())
            destroySpaceNode(n);
    }

    ISpaceNode* node_ = nullptr;
};
