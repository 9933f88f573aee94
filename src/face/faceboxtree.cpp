// A bounding-box hierarchy over faces: the faces are split at the median of
// their box centres along the longest side of the centres' box until a node
// holds a handful. A query walks down from the root and skips every node whose
// box lies wholly below the limit: the largest distance over a box is found
// corner by corner, and a margin covers the rounding of both that sum and the
// vertex distances it stands for. Each node also keeps a box turned to its
// faces' mean normal: an axis-aligned box round a patch of a curved surface
// stands out of the tangent planes nearby by about its own size, so a query
// would open every node within a band as wide as the square root of the face
// size; the turned box stands out only by the patch's tilt against the plane
// times its size, and the query opens a few nodes per level. A node is
// skipped when either box lies below the limit. At the leaves each face's own
// vertices decide.
#include "face/faceboxtree.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>
#include <tbb/task_arena.h>

#include "math/boxplane.h"
#include "math/normalmean.h"
#include "util/parallelwork.h"

namespace {

constexpr std::uint32_t LEAF_SIZE = 6;

// Faces below a node at which its two sides are parted on separate cores.
constexpr std::uint32_t PARALLEL_PART_FACES = 4096;

// Some vertex's distance is at least the limit, computed as the vertex tests
// compute it.
bool reaches(const FaceImpl& f, const Plane& plane, double limit)
{
    for (const Vertex& v : f.vertices())
        if (!(plane.distance(v.position()) < limit))
            return true;
    return false;
}

using Frame3 = double[3][3];

// An orthonormal frame whose first axis is the faces' mean normal, or the
// coordinate axes when the normals cancel out (the turned box would be no
// better than the axis-aligned one).
void meanNormalFrame(const std::vector<Plane>& planes, std::uint32_t begin, std::uint32_t end, Frame3& axis)
{
    NormalMean mean;
    for (std::uint32_t k = begin; k < end; ++k)
        mean.add(planes[k]);
    Vec3d m;
    if (!mean.unit(m)) {
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                axis[r][k] = r == k ? 1.0 : 0.0;
        return;
    }
    // Crossed with the coordinate axis least along it.
    const Vec3d least = std::fabs(m.x) <= std::fabs(m.y) && std::fabs(m.x) <= std::fabs(m.z)
                            ? Vec3d(1.0, 0.0, 0.0)
                            : (std::fabs(m.y) <= std::fabs(m.z) ? Vec3d(0.0, 1.0, 0.0) : Vec3d(0.0, 0.0, 1.0));
    const Vec3d across = cross(m, least);
    const Vec3d t = across / length(across);
    const Vec3d u = cross(m, t);
    const Vec3d rows[3] = {m, t, u};
    for (int r = 0; r < 3; ++r) {
        axis[r][0] = rows[r].x;
        axis[r][1] = rows[r].y;
        axis[r][2] = rows[r].z;
    }
}

} // namespace

FaceBoxTree::FaceBoxTree(const std::vector<Face>& faces)
    : faces_(faces), order_(faces.size()), leafOf_(faces.size(), -1), present_(faces.size(), 1)
{
    std::vector<Vec3> centres(faces.size());
    std::vector<Bounds> boxes(faces.size());
    forStretches(faces.size(), PARALLEL_PART_FACES, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            boxes[i] = faces[i]->bounds();
            const Bounds& b = boxes[i];
            centres[i] =
                Vec3((b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f, (b.min.z + b.max.z) * 0.5f);
            order_[i] = static_cast<std::uint32_t>(i);
        }
    });
    if (faces.empty())
        return;

    // The shape of the tree follows from the number of faces alone.
    nodes_.reserve(2 * faces.size() / LEAF_SIZE + 2);
    nodes_.push_back(Node{Bounds(), 0, static_cast<std::uint32_t>(faces.size()), -1, -1, -1, 0});
    std::vector<std::int32_t> pending{0};
    while (!pending.empty()) {
        const std::int32_t at = pending.back();
        pending.pop_back();
        const std::uint32_t begin = nodes_[at].begin;
        const std::uint32_t end = nodes_[at].end;
        if (end - begin <= LEAF_SIZE)
            continue;
        const std::uint32_t middle = begin + (end - begin) / 2;
        const auto left = static_cast<std::int32_t>(nodes_.size());
        nodes_.push_back(Node{Bounds(), begin, middle, -1, -1, at, 0});
        nodes_.push_back(Node{Bounds(), middle, end, -1, -1, at, 0});
        nodes_[at].left = left;
        nodes_[at].right = left + 1;
        pending.push_back(left + 1);
        pending.push_back(left);
    }

    // Each node's faces parted at the median of their centres along the
    // longest side of the centres' box; the two sides are independent.
    const bool parallel = parallelWorkAllowed();
    const std::function<void(std::int32_t)> part = [&](std::int32_t at) {
        const Node& n = nodes_[at];
        if (n.left < 0)
            return;
        Bounds spread;
        for (std::uint32_t k = n.begin; k < n.end; ++k)
            spread.add(centres[order_[k]]);
        const int axis = spread.longestSide();
        std::nth_element(
            order_.begin() + n.begin, order_.begin() + nodes_[n.left].end, order_.begin() + n.end,
            [&](std::uint32_t u, std::uint32_t v) { return centres[u][axis] < centres[v][axis]; });
        if (parallel && n.end - n.begin >= PARALLEL_PART_FACES)
            tbb::parallel_invoke([&] { part(n.left); }, [&] { part(n.right); });
        else {
            part(n.left);
            part(n.right);
        }
    };
    // Once parted, the faces' boxes, planes and vertices are laid out in
    // the nodes' order, so that each node finds its own in one stretch.
    const std::size_t count = faces.size();
    std::vector<std::uint32_t> firstVertex(count + 1, 0);
    std::vector<Bounds> boxAt(count);
    std::vector<Plane> planeAt(count);
    std::vector<Vec3> vertexAt;
    const auto countVertices = [&] {
        for (std::size_t k = 0; k < count; ++k)
            firstVertex[k + 1] = firstVertex[k] + static_cast<std::uint32_t>(faces[order_[k]]->vertexCount());
        vertexAt.resize(firstVertex[count]);
    };
    const auto layOut = [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            const std::uint32_t i = order_[k];
            boxAt[k] = boxes[i];
            planeAt[k] = faces[i]->plane();
            std::uint32_t at = firstVertex[k];
            for (const Vertex& v : faces[i]->vertices())
                vertexAt[at++] = v.position();
        }
    };
    const auto bound = [&](std::size_t at) {
        Node& n = nodes_[at];
        Bounds box;
        for (std::uint32_t k = n.begin; k < n.end; ++k)
            box.add(boxAt[k]);
        n.box = box;
        n.live = n.end - n.begin;
        Frame& frame = n.frame;
        meanNormalFrame(planeAt, n.begin, n.end, frame.axis);
        for (int r = 0; r < 3; ++r) {
            frame.low[r] = HUGE_VAL;
            frame.high[r] = -HUGE_VAL;
        }
        for (std::uint32_t k = firstVertex[n.begin]; k < firstVertex[n.end]; ++k) {
            const Vec3& q = vertexAt[k];
            for (int r = 0; r < 3; ++r) {
                const double along = frame.axis[r][0] * q.x + frame.axis[r][1] * q.y + frame.axis[r][2] * q.z;
                frame.low[r] = std::min(frame.low[r], along);
                frame.high[r] = std::max(frame.high[r], along);
            }
        }
        if (n.left < 0)
            for (std::uint32_t k = n.begin; k < n.end; ++k)
                leafOf_[order_[k]] = static_cast<std::int32_t>(at);
    };
    if (parallel && faces.size() >= PARALLEL_PART_FACES) {
        tbb::this_task_arena::isolate([&] {
            part(0);
            countVertices();
            tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, 1024),
                              [&](const auto& range) { layOut(range.begin(), range.end()); });
            tbb::parallel_for(tbb::blocked_range<std::size_t>(0, nodes_.size()), [&](const auto& range) {
                for (std::size_t at = range.begin(); at != range.end(); ++at)
                    bound(at);
            });
        });
        throwIfCancelled();
    } else {
        part(0);
        countVertices();
        layOut(0, count);
        for (std::size_t at = 0; at < nodes_.size(); ++at)
            bound(at);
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
    const double n[3] = {plane.a, plane.b, plane.c};
    const auto below = [&](const Node& node) {
        double lowest = 0.0;
        double highest = 0.0;
        math::boxDistanceRange(node.box, plane, lowest, highest);
        if (highest < limit)
            return true;
        // The frame is orthonormal up to rounding, and every vertex lies in
        // the turned box up to rounding: a relative margin far above both
        // keeps the bound safe.
        const Frame& f = node.frame;
        double reach = plane.d;
        double magnitude = std::fabs(plane.d);
        for (int r = 0; r < 3; ++r) {
            const double c = n[0] * f.axis[r][0] + n[1] * f.axis[r][1] + n[2] * f.axis[r][2];
            reach += std::max(c * f.low[r], c * f.high[r]);
            magnitude += std::fabs(c) * std::max(std::fabs(f.low[r]), std::fabs(f.high[r]));
        }
        return reach + 1e-9 * magnitude < limit;
    };
    std::int32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes_[stack[--top]];
        if (node.live == 0 || below(node))
            continue;
        if (node.left < 0) {
            for (std::uint32_t k = node.begin; k < node.end; ++k) {
                const std::uint32_t i = order_[k];
                if (present_[i] && reaches(*faces_[i], plane, limit))
                    out.push_back(i);
            }
            continue;
        }
        stack[top++] = node.right;
        stack[top++] = node.left;
    }
}
