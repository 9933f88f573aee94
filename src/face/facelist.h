#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "face/faceimpl.h"
#include "face/predicate.h"
#include "face/triangle.h"
#include "math/bounds.h"
#include "math/matrixpair.h"
#include "math/plane.h"

// Ordered list of shared faces, itself shared through FaceList handles.
// Adding a face shares its handle; bulk changes give each changed entry a
// private copy of its face first, so no face seen through another list or
// handle ever changes.
class FaceListImpl {
public:
    using const_iterator = std::vector<Face>::const_iterator;

    FaceListImpl() = default;
    // An empty list followed by appendValid(other): faces with fewer than
    // 3 vertices are dropped. The copy is unshared (refcount 0).
    FaceListImpl(const FaceListImpl& other);
    FaceListImpl& operator=(const FaceListImpl&) = delete;
    // Moving keeps every face (it copies nothing); the source must not be
    // shared and is left empty. The target keeps its own holders.
    FaceListImpl(FaceListImpl&& other);
    FaceListImpl& operator=(FaceListImpl&& other);
    ~FaceListImpl() = default;

    // ---- filling ----
    // Appends the handle whatever the face (it must not be null); returns its index.
    int add(const Face& face);
    int add(Face&& face);
    // Appends the faces of other with at least 3 vertices, in order.
    void appendValid(const FaceListImpl& other);
    // The same, keeping only the faces for which the predicate holds.
    void appendValidIf(const FaceListImpl& other, const IPredicateT<Face>& predicate);
    // Clears, then appendValid of each argument in turn.
    void assign(const FaceListImpl& other);
    void assign(const FaceListImpl& first, const FaceListImpl& second);
    void clear() { faces_.clear(); }
    void reserve(std::size_t n) { faces_.reserve(n); }
    // Moves every face of other (unshared) to the end of this list, in order;
    // other is left empty.
    void takeAll(FaceListImpl& other);

    // ---- access ----
    std::size_t size() const { return faces_.size(); }
    bool empty() const { return faces_.empty(); }
    const Face& operator[](std::size_t i) const { return faces_[i]; }
    const Face& front() const { return faces_.front(); }
    const_iterator begin() const { return faces_.begin(); }
    const_iterator end() const { return faces_.end(); }
    const std::vector<Face>& faces() const { return faces_; }
    // Holders beyond the first: 0 means exactly one holder.
    int refcount() const { return refcount_.value(); }

    // ---- queries ----
    // The plane of the first face; an assertion failure on an empty list.
    const Plane& plane() const;
    bool anyValid() const;
    // Some face has three corners apart (see FaceImpl::isCollapsed).
    bool anyUncollapsed() const;
    // False on an empty list, whatever the predicate.
    bool all(const IPredicateT<Face>& predicate) const;
    bool any(const IPredicateT<Face>& predicate) const;
    // Some face after the first has a faceid that is neither -1 nor the first's.
    bool hasMixedIds() const;
    // CLASS_EMPTY for an empty list; otherwise as the faces' classifications
    // combine (a negative face wins over coplanar ones, both sides span).
    Classification classify(const Plane& plane) const;
    // Every face's area equals the first one's within the tolerance.
    bool equalAreas() const;
    Bounds bounds() const;

    // ---- bulk changes (copy on write per face) ----
    void flip();
    // The same on a list only its holder sees, as a flipped copy of it would
    // come out: faces only this list holds are turned where they are.
    void flipHeld();
    void transform(const MatrixPair& pair);
    // The same on a list only its holder sees: faces only this list holds
    // are changed where they are, the others copied first.
    void transformHeld(const MatrixPair& pair);
    // Retags the faces whose faceid differs from id; the others stay shared.
    void setFaceIds(int id);
    // Tags with id every face contained in another coplanar face of the list.
    void markContained(int id);

    // ---- four-way split (see face/partition.h) ----
    // Cuts the faces by a plane into the four lists (which are cleared first):
    // behind, in front, lying in the plane facing its way, and lying in it
    // facing the other way. Returns the number of faces that were cut.
    int splitByPlane(const Plane& plane, FaceListImpl& negative, FaceListImpl& positive,
                     FaceListImpl& parallel, FaceListImpl& opposite) const;
    // The same split of a list nobody else holds, moving the faces that are
    // not cut instead of sharing them; the cut ones stay behind in this list.
    // The outputs must be other lists.
    int splitByPlaneTaking(const Plane& plane, FaceListImpl& negative, FaceListImpl& positive,
                           FaceListImpl& parallel, FaceListImpl& opposite);

    // ---- output ----
    void triangulate(const IPredicateT<Face>& predicate, std::vector<Triangle>& triangles) const;
    void triangulate(std::vector<Triangle>& triangles) const;
    // Appends the list as a <faces> element with each face one level deeper
    // (an empty list gives the single line " <faces />").
    void writeXml(std::string& text, int depth) const;

private:
    friend class FaceList;
    friend class SharedHandleT<FaceListImpl>;

    std::vector<Face> faces_;
    RefCount refcount_;
};

template <>
void SharedHandleT<FaceListImpl>::destroy(FaceListImpl* p) noexcept;

// Shared handle to a FaceListImpl (or null); the same counting rule as Face.
// A null handle and an empty list both mean "no faces". Access through the
// handle is read-only; edit() gives write access to a list only this handle
// holds (a list still being filled).
class FaceList : public SharedHandleT<FaceListImpl> {
public:
    using SharedHandleT::SharedHandleT;

    // A new empty list, adopted.
    static FaceList make() { return FaceList(new FaceListImpl()); }
    // A new list by copy construction (drops faces with fewer than 3 vertices).
    static FaceList copyOf(const FaceListImpl& other) { return FaceList(new FaceListImpl(other)); }

    // Non-null and holding at least one face.
    bool hasFaces() const noexcept { return p_ != nullptr && !p_->empty(); }

    // Write access to a list only this handle holds; asserts that it is not shared.
    FaceListImpl& edit();
};
