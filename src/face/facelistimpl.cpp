// Face lists share their faces by handle. Every change to a face goes
// through a private copy in this list's entry, so other lists and handles
// keep seeing the face as it was. Marking contained faces compares each
// face, in list order, with every other entry not yet marked: an entry lying
// inside a coplanar face gets a copy carrying the mark, and a marked entry
// takes no further part, so of two equal polygons the first marks the second.

#include <utility>

#include "face/facelist.h"
#include "math/mathutil.h"
#include "util/assertion.h"
#include "util/formatstring.h"
#include "util/textutil.h"

FaceListImpl::FaceListImpl(const FaceListImpl& other)
{
    appendValid(other);
}

FaceListImpl::FaceListImpl(FaceListImpl&& other)
{
    FF_ASSERT(other.refcount_.unshared(), "FaceListImpl : moving from a shared list");
    faces_.swap(other.faces_);
}

FaceListImpl& FaceListImpl::operator=(FaceListImpl&& other)
{
    if (this != &other) {
        FF_ASSERT(other.refcount_.unshared(), "FaceListImpl : moving from a shared list");
        FF_ASSERT(refcount_.unshared(), "FaceListImpl : moving into a shared list");
        faces_ = std::move(other.faces_);
        other.faces_.clear();
    }
    return *this;
}

int FaceListImpl::add(const Face& face)
{
    FF_ASSERT(face, "FaceListImpl::add() : face is null");
    faces_.push_back(face);
    return static_cast<int>(faces_.size()) - 1;
}

int FaceListImpl::add(Face&& face)
{
    FF_ASSERT(face, "FaceListImpl::add() : face is null");
    faces_.push_back(std::move(face));
    return static_cast<int>(faces_.size()) - 1;
}

void FaceListImpl::takeAll(FaceListImpl& other)
{
    FF_ASSERT(other.refcount_.unshared(), "FaceListImpl::takeAll() : list is shared");
    for (Face& f : other.faces_)
        faces_.push_back(std::move(f));
    other.faces_.clear();
}

void FaceListImpl::appendValid(const FaceListImpl& other)
{
    // Appending a list to itself walks only the entries it had before.
    const std::size_t n = other.faces_.size();
    for (std::size_t i = 0; i < n; ++i)
        if (other.faces_[i]->isValid())
            faces_.push_back(other.faces_[i]);
}

void FaceListImpl::appendValidIf(const FaceListImpl& other, const IPredicateT<Face>& predicate)
{
    const std::size_t n = other.faces_.size();
    for (std::size_t i = 0; i < n; ++i)
        if (other.faces_[i]->isValid() && predicate.evaluate(other.faces_[i]))
            faces_.push_back(other.faces_[i]);
}

void FaceListImpl::assign(const FaceListImpl& other)
{
    // Built aside, so that assigning a list to itself keeps its valid faces.
    FaceListImpl fresh;
    fresh.appendValid(other);
    faces_.swap(fresh.faces_);
}

void FaceListImpl::assign(const FaceListImpl& first, const FaceListImpl& second)
{
    FaceListImpl fresh;
    fresh.faces_.reserve(first.size() + second.size());
    fresh.appendValid(first);
    fresh.appendValid(second);
    faces_.swap(fresh.faces_);
}

const Plane& FaceListImpl::plane() const
{
    FF_ASSERT(!empty(), "FaceListImpl::plane(): FaceImpl list is empty.");
    return faces_.front()->plane();
}

bool FaceListImpl::anyValid() const
{
    for (const Face& f : faces_)
        if (f->isValid())
            return true;
    return false;
}

bool FaceListImpl::anyUncollapsed() const
{
    for (const Face& f : faces_)
        if (!f->isCollapsed())
            return true;
    return false;
}

bool FaceListImpl::all(const IPredicateT<Face>& predicate) const
{
    if (faces_.empty())
        return false;
    for (const Face& f : faces_)
        if (!predicate.evaluate(f))
            return false;
    return true;
}

bool FaceListImpl::any(const IPredicateT<Face>& predicate) const
{
    for (const Face& f : faces_)
        if (predicate.evaluate(f))
            return true;
    return false;
}

bool FaceListImpl::hasMixedIds() const
{
    if (faces_.empty())
        return false;
    const int firstId = faces_.front()->faceid();
    for (std::size_t i = 1; i < faces_.size(); ++i) {
        const int id = faces_[i]->faceid();
        if (id != -1 && id != firstId)
            return true;
    }
    return false;
}

Classification FaceListImpl::classify(const Plane& plane) const
{
    if (faces_.empty())
        return CLASS_EMPTY;
    bool negative = false;
    bool positive = false;
    for (const Face& f : faces_) {
        switch (f->classify(plane)) {
        case CLASS_SPANNING:
            return CLASS_SPANNING;
        case CLASS_NEGATIVE:
            negative = true;
            break;
        case CLASS_POSITIVE:
            positive = true;
            break;
        default:
            break;
        }
        if (negative && positive)
            return CLASS_SPANNING;
    }
    if (negative)
        return CLASS_NEGATIVE;
    if (positive)
        return CLASS_POSITIVE;
    return CLASS_COPLANAR;
}

bool FaceListImpl::equalAreas() const
{
    if (faces_.size() < 2)
        return true;
    const float a = faces_.front()->area();
    for (std::size_t i = 1; i < faces_.size(); ++i)
        if (!math::eq(a, faces_[i]->area()))
            return false;
    return true;
}

Bounds FaceListImpl::bounds() const
{
    Bounds box;
    for (const Face& f : faces_)
        box.add(f->bounds());
    return box;
}

void FaceListImpl::flip()
{
    for (Face& f : faces_)
        f.flip();
}

void FaceListImpl::flipHeld()
{
    FF_ASSERT(refcount_.unshared(), "FaceListImpl::flipHeld() : list is shared");
    // What a copy of the list would hold: faces with fewer than 3 vertices leave.
    std::erase_if(faces_, [](const Face& f) { return !f->isValid(); });
    for (Face& f : faces_) {
        if (f->refcount() == 0)
            f.edit().flip();
        else
            f.flip();
    }
}

void FaceListImpl::transform(const MatrixPair& pair)
{
    // Built aside: a face whose plane cannot be carried leaves the list as it was.
    std::vector<Face> moved = faces_;
    for (Face& f : moved)
        f.transform(pair);
    faces_.swap(moved);
}

void FaceListImpl::transformHeld(const MatrixPair& pair)
{
    FF_ASSERT(refcount_.unshared(), "FaceListImpl::transformHeld() : list is shared");
    // What a copy of the list would hold: faces with fewer than 3 vertices leave.
    std::erase_if(faces_, [](const Face& f) { return !f->isValid(); });
    for (Face& f : faces_) {
        if (f->refcount() == 0)
            f.edit().transform(pair);
        else
            f.transform(pair);
    }
}

void FaceListImpl::setFaceIds(int id)
{
    for (Face& f : faces_)
        if (f->faceid() != id)
            f.setFaceId(id);
}

void FaceListImpl::markContained(int id)
{
    const std::size_t n = faces_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (faces_[i]->faceid() == id)
            continue;
        for (std::size_t j = 0; j < n; ++j) {
            if (j == i || faces_[j]->faceid() == id)
                continue;
            if (faces_[i]->contains(*faces_[j]))
                faces_[j].setFaceId(id);
        }
    }
}

void FaceListImpl::triangulate(const IPredicateT<Face>& predicate,
                               std::vector<Triangle>& triangles) const
{
    for (const Face& f : faces_)
        if (predicate.evaluate(f))
            f->triangulate(triangles);
}

void FaceListImpl::triangulate(std::vector<Triangle>& triangles) const
{
    triangulate(anyFacePredicate(), triangles);
}

void FaceListImpl::writeXml(std::string& text, int depth) const
{
    if (faces_.empty()) {
        text += indentLines(formatString(" <faces%s>\n", " /"), "  ", depth);
        return;
    }
    text += indentLines(formatString(" <faces%s>\n", ""), "  ", depth);
    for (const Face& f : faces_)
        f->writeXml(text, depth + 1);
    text += indentLines(" </faces>\n", "  ", depth);
}

FaceListImpl& FaceList::edit()
{
    FF_ASSERT(p_ != nullptr, "FaceList::edit() : list is null");
    FF_ASSERT(p_->refcount_.unshared(), "FaceList::edit() : list is shared");
    return *p_;
}

template <>
void SharedHandleT<FaceListImpl>::destroy(FaceListImpl* p) noexcept
{
    delete p;
}
