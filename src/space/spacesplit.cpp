// Joining the faces of two partitions and turning a partition around, for the
// cut and the merge rules. Lists that others hold are copied before they grow.
#include "space/spacesplit.h"

#include "space/spaceleaf.h"

namespace {

// The target list after adding source's faces: shared when the target has
// none, extended in place when the target is its list's only holder (a list
// being assembled; nobody else can see it change), else copied first.
FaceList joined(const FaceList& target, const FaceList& source)
{
    if (!target.hasFaces())
        return source;
    if (target->refcount() == 0) {
        const_cast<FaceListImpl&>(*target).appendValid(*source);
        return target;
    }
    FaceList copy = FaceList::copyOf(*target);
    copy.edit().appendValid(*source);
    return copy;
}

} // namespace

void appendFaces(Partition& target, const Partition& source)
{
    if (source.parallel().hasFaces())
        target.setParallel(joined(target.parallel(), source.parallel()));
    if (source.opposite().hasFaces())
        target.setOpposite(joined(target.opposite(), source.opposite()));
}

Partition reversed(const Partition& p)
{
    Partition r(Plane(), p.opposite(), p.parallel());
    r.plane(); // derive the plane from the exchanged lists
    return r;
}

SpaceSplit turnedRound(const SpaceSplit& s)
{
    return SpaceSplit{Partition(s.partition.plane().opposite(), s.partition.opposite(),
                                s.partition.parallel()),
                      s.positive, s.negative};
}

bool leafOnWrongSide(const SpaceNodePtr& negative, const SpaceNodePtr& positive)
{
    return isOutLeaf(negative) || isInLeaf(positive);
}
