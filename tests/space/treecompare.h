#pragma once

// Node-by-node comparison of two trees, bit for bit: the kind of every node,
// every stored plane, and every face of every node's two lists with its
// plane, faceid and all eight floats of every vertex.

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "space/spaceleaf.h"
#include "space/spacepartition.h"

namespace spacetest {

inline bool sameBits(const Plane& a, const Plane& b) { return std::memcmp(&a, &b, sizeof(Plane)) == 0; }

inline std::string faceListDifference(const FaceList& a, const FaceList& b)
{
    const std::size_t na = a ? a->size() : 0;
    const std::size_t nb = b ? b->size() : 0;
    if (a.isNull() != b.isNull() || na != nb)
        return "list sizes " + std::to_string(na) + " and " + std::to_string(nb);
    for (std::size_t i = 0; i < na; ++i) {
        const FaceImpl& fa = *(*a)[i];
        const FaceImpl& fb = *(*b)[i];
        const std::string at = "face " + std::to_string(i) + ": ";
        if (!sameBits(fa.plane(), fb.plane()))
            return at + "planes";
        if (fa.faceid() != fb.faceid())
            return at + "faceids";
        if (fa.vertexCount() != fb.vertexCount())
            return at + "vertex counts";
        if (std::memcmp(fa.vertices().data(), fb.vertices().data(), fa.vertexCount() * sizeof(Vertex)) != 0)
            return at + "vertices";
    }
    return "";
}

// "" when the trees are the same, else where they first differ (the node's
// number in pre-order, negative side first, and what differs).
inline std::string treeDifference(const SpaceNodePtr& a, const SpaceNodePtr& b)
{
    std::vector<std::pair<const ISpaceNode*, const ISpaceNode*>> pending{{a.get(), b.get()}};
    for (long number = 0; !pending.empty(); ++number) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        const std::string path = "node " + std::to_string(number);
        if (x == nullptr || y == nullptr) {
            if (x != y)
                return path + ": one side null";
            continue;
        }
        const SpaceLeaf* lx = x->asLeaf();
        const SpaceLeaf* ly = y->asLeaf();
        if ((lx == nullptr) != (ly == nullptr))
            return path + ": leaf and partition";
        if (lx != nullptr) {
            if (lx->isIn() != ly->isIn())
                return path + ": leaves of other kinds";
            continue;
        }
        const SpacePartition* px = x->asPartition();
        const SpacePartition* py = y->asPartition();
        if (!sameBits(px->partition.storedPlane(), py->partition.storedPlane()))
            return path + ": planes";
        std::string d = faceListDifference(px->partition.parallel(), py->partition.parallel());
        if (!d.empty())
            return path + ": parallel " + d;
        d = faceListDifference(px->partition.opposite(), py->partition.opposite());
        if (!d.empty())
            return path + ": opposite " + d;
        pending.push_back({px->positive.get(), py->positive.get()});
        pending.push_back({px->negative.get(), py->negative.get()});
    }
    return "";
}

} // namespace spacetest
