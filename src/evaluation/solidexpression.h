#pragma once

#include <memory>
#include <vector>

#include "face/facelist.h"
#include "math/bounds.h"
#include "math/matrixpair.h"
#include "space/spacenode.h"

// A solid as the CSG expression over its parts' trees, without a merged tree:
// a face is sorted by the expression by sorting it by the parts' trees and
// combining the answers as the operation does.
class SolidExpression;
using SolidPtr = std::shared_ptr<const SolidExpression>;

class SolidExpression {
public:
    enum Kind { LEAF, UNION, INTERSECTION, DIFFERENCE, COMPLEMENT };

    // A part's tree. Bounded: all space away from its faces is outside.
    static SolidPtr leaf(SpaceNodePtr tree, bool bounded);
    // UNION and INTERSECTION of all parts; DIFFERENCE is the first part less
    // the others; COMPLEMENT takes one part.
    static SolidPtr combine(Kind kind, std::vector<SolidPtr> parts);

    // The same expression with every tree carried through m.
    SolidPtr transformed(const MatrixPair& m) const;

    // Appends each piece of the faces to inside or outside by where the point
    // just in front of it (look +1) or just behind it (look -1) lies.
    void sort(const FaceListImpl& faces, int look, FaceListImpl& inside, FaceListImpl& outside) const;
    // The same for a list whose box is known.
    void sort(const FaceListImpl& faces, const Bounds& box, int look, FaceListImpl& inside,
              FaceListImpl& outside) const;

    // -1 when everything in the box lies inside, +1 when it all lies outside,
    // as far points do; 0 when the box reaches the expression's own box.
    int settles(const Bounds& b) const;

    // Outside the box (when there is one), every point is inside exactly
    // when farInside is set.
    bool boxed() const { return boxed_; }
    const Bounds& box() const { return box_; }
    bool farInside() const { return farInside_; }

    SolidExpression(Kind kind, SpaceNodePtr tree, std::vector<SolidPtr> parts);

private:
    // Unions of more parts than this are grouped by place.
    static constexpr std::size_t GROUP_SIZE = 8;
    static SolidPtr grouped(std::vector<SolidPtr> parts);
    void sortParts(const FaceListImpl& faces, int look, FaceListImpl& inside, FaceListImpl& outside) const;

    Kind kind_;
    SpaceNodePtr tree_;
    std::vector<SolidPtr> parts_;
    bool boxed_ = false;
    Bounds box_;
    bool farInside_ = false;
};
