// A bounding-box hierarchy over faces: the faces are split at the median of
// their box centres along the longest side of the centres' box until a node
// holds a handful. A query walks down from the root and skips every node whose
// box lies wholly below the limit: the largest distance over a box is found
// corner by corner, and a margin covers the rounding of both that sum and the
// vertex distances it stands for. At the leaves each face's own vertices
// decide.
#include "face/faceboxtree.h"

#include <algorithm>

#include "math/boxplane.h"

namespace {

constexpr std::uint32_t LEAF_SIZE = 6;

// Some vertex's distance is at least the limit, computed as the vertex tests
// compute it.
bool reaches(const FaceImpl& f, const Plane& plane, double limit)
{
    for (const Vertex& v : f.vertices())
        if (!(plane.distance(v.position()) < limit))
            return true;
    return false;
}

} // namespace

FaceBoxTree::FaceBoxTree(const std::vector<Face>& faces)
    : faces_(faces), order_(faces.size()), leafOf_(faces.size(), -1), present_(faces.size(), 1)
{
    std::vector<Vec3> centres(faces.size());
    std::vector<Bounds> boxes(faces.size());
    for (std::uint32_t i = 0; i < faces.size(); ++i) {
        boxes[i] = faces[i]->bounds();
        const Bounds& b = boxes[i];
        centres[i] = Vec3((b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f, (b.min.z + b.max.z) * 0.5f);
        order_[i] = i;
    }
    if (faces.empty())
        return;
    nodes_.reserve(2 * faces.size() / LEAF_SIZE + 2);
    nodes_.push_back(Node{Bounds(), 0, static_cast<std::uint32_t>(faces.size()), -1, -1, -1, 0});
    std::vector<std::int32_t> pending{0};
    while (!pending.empty()) {
        const std::int32_t at = pending.back();
        pending.pop_back();
        const std::uint32_t begin = nodes_[at].begin;
        const std::uint32_t end = nodes_[at].end;
        Bounds box;
        Bounds spread;
        for (std::uint32_t k = begin; k < end; ++k) {
            box.add(boxes[order_[k]]);
            spread.add(centres[order_[k]]);
        }
        nodes_[at].box = box;
        nodes_[at].live = end - begin;
        if (end - begin <= LEAF_SIZE) {
            for (std::uint32_t k = begin; k < end; ++k)
                leafOf_[order_[k]] = at;
            continue;
        }
        const Vec3 extent = spread.max - spread.min;
        const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
        const std::uint32_t middle = begin + (end - begin) / 2;
        std::nth_element(
            order_.begin() + begin, order_.begin() + middle, order_.begin() + end,
            [&](std::uint32_t u, std::uint32_t v) { return centres[u][axis] < centres[v][axis]; });
        const auto left = static_cast<std::int32_t>(nodes_.size());
        nodes_.push_back(Node{Bounds(), begin, middle, -1, -1, at, 0});
        nodes_.push_back(Node{Bounds(), middle, end, -1, -1, at, 0});
        nodes_[at].left = left;
        nodes_[at].right = left + 1;
        pending.push_back(left + 1);
        pending.push_back(left);
    }
}

void FaceBoxTree::remove(std::uint32_t i)
{
    if (!present_[i])
        return;
    present_[i] = 0;
    for (std::int32_t at = leafOf_[i]; at >= 0; at = nodes_[at].parent)
        --nodes_[at].live;
}

void FaceBoxTree::collectReaching(const Plane& plane, double limit, std::vector<std::uint32_t>& out) const
{
    if (nodes_.empty())
        return;
    // A NaN reach compares false and keeps the node: the exact test decides.
    const auto below = [&](const Bounds& b) {
        double lowest = 0.0;
        double highest = 0.0;
        math::boxDistanceRange(b, plane, lowest, highest);
        return highest < limit;
    };
    std::int32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = nodes_[stack[--top]];
        if (n.live == 0 || below(n.box))
            continue;
        if (n.left < 0) {
            for (std::uint32_t k = n.begin; k < n.end; ++k) {
                const std::uint32_t i = order_[k];
                if (present_[i] && reaches(*faces_[i], plane, limit))
                    out.push_back(i);
            }
            continue;
        }
        stack[top++] = n.right;
        stack[top++] = n.left;
    }
}
