#pragma once

#include "face/facelist.h"
#include "face/refreshableplane.h"
#include "math/plane.h"

// Where a set of faces lies relative to a plane.
enum PartitionSide : int {
    PART_NEGATIVE = 0, // every face on the negative side by planeside
    PART_POSITIVE = 1, // no face on the negative side
    PART_SPANNING = 2, // some face crosses or touches the plane, or faces on both sides
    PART_SAME = 3,     // a face's plane equals the plane
    PART_OPPOSITE = 4, // a face's plane equals the plane's opposite
    PART_EMPTY = 5,    // no faces
};

// NEGATIVE <-> POSITIVE, SAME <-> OPPOSITE; the others unchanged.
PartitionSide swappedSide(PartitionSide side);

// Relation of another partition Y to a partition X: first where Y lies
// relative to X's plane, then where X lies relative to Y's plane.
enum PartitionRelation : int {
    REL_POSITIVE_NEGATIVE = 0,
    REL_NEGATIVE_NEGATIVE = 1,
    REL_POSITIVE_POSITIVE = 2,
    REL_NEGATIVE_POSITIVE = 3,
    REL_SAME = 4,     // Y lies in X's plane, same orientation
    REL_OPPOSITE = 5, // Y lies in X's plane, opposite orientation
    REL_CROSSING = 6, // anything else
};

// Where the four-way split by a plane puts one face.
enum FaceRoute : int {
    ROUTE_NEGATIVE, // behind the plane, kept whole
    ROUTE_POSITIVE, // in front of it, kept whole
    ROUTE_PARALLEL, // in the plane, facing its way
    ROUTE_OPPOSITE, // in the plane, facing the other way
    ROUTE_CUT,      // cut in two: behind and inFront are set to the pieces
};

// The decision FaceListImpl::splitByPlane takes for each of its faces; normal
// is plane.normal(), passed in so that a caller routing many faces works it
// out once.
FaceRoute routeFace(const Face& f, const Plane& plane, const Vec3& normal, Face& behind, Face& inFront);

// The splitting plane of a tree node with the faces lying in it: those facing
// the plane's way (parallel) and those facing the other way (opposite).
// Either handle may be null. Copies share the lists.
class Partition {
public:
    Partition() = default;
    explicit Partition(const Plane& plane, FaceList parallel = FaceList(), FaceList opposite = FaceList())
        : plane_(plane), parallel_(std::move(parallel)), opposite_(std::move(opposite))
    {
    }

    // The current plane: that of the first parallel face, else the opposite of
    // the first opposite face's plane, else the stored one. Refreshes the
    // stored plane.
    Plane plane() const;
    // The stored plane as it stands, without refreshing.
    Plane storedPlane() const { return plane_.load(); }
    void setPlane(const Plane& plane) { plane_.store(plane); }

    const FaceList& parallel() const { return parallel_; }
    const FaceList& opposite() const { return opposite_; }
    void setParallel(FaceList list) { parallel_ = std::move(list); }
    void setOpposite(FaceList list) { opposite_ = std::move(list); }

    // Side of the whole partition against a plane.
    PartitionSide classify(const Plane& q) const;
    // Relation of other (Y) to this partition (X).
    PartitionRelation relate(const Partition& other) const;
    // Cuts both lists by q into the two target partitions, which get this
    // partition's plane. Asserts (and raises "sdiscard & odiscard should be
    // empty") when q is this partition's own plane or its opposite.
    void split(const Plane& q, Partition& negative, Partition& positive) const;
    // other cut by this plane first, then this cut by other's plane.
    void splitMutual(const Partition& other, Partition& thisNegative, Partition& thisPositive,
                     Partition& otherNegative, Partition& otherPositive) const;

private:
    mutable RefreshablePlane plane_;
    // Declared in this order so that opposite is released first.
    FaceList parallel_;
    FaceList opposite_;
};

// PartitionSide of one face list against a plane; PART_EMPTY for a null or empty list.
PartitionSide classifyFaces(const Plane& plane, const FaceList& list);
PartitionSide classifyFaces(const Plane& plane, const FaceListImpl& list);

// Cuts a list of one partition by another plane and stores the halves as the
// parallel (intoParallel) or opposite lists of the two targets. Nothing
// happens for a null or empty list. A face found lying in the plane (only a
// degenerate one can: a sliver or a face shrunk to a point) goes to the side
// the signed distances of its corners sum to, the positive one on a tie.
void partitionFaces(const FaceList& list, const Plane& plane, Partition& negative,
                    Partition& positive, bool intoParallel);
