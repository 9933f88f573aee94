// Orientation by flood fill over shared edges: a triangle's neighbour must
// run their common edge the other way round, else it is flipped. Each
// connected piece is then turned outward by the sign of its volume.
#include "shapes/trianglemesh.h"

#include <map>
#include <utility>

bool orientClosedMesh(const std::vector<Vec3d>& v, std::vector<std::array<int, 3>>& tris, std::string& reason)
{
    std::map<std::pair<int, int>, std::vector<size_t>> edges;
    for (size_t t = 0; t < tris.size(); ++t)
        for (int k = 0; k < 3; ++k) {
            const int a = tris[t][static_cast<size_t>(k)], b = tris[t][static_cast<size_t>((k + 1) % 3)];
            // The smaller index goes first, so both directions of an edge share one entry: 5-2 and
            // 2-5 are both {2, 5}. Vertices match by index, not position, so a seam of duplicated
            // vertices counts as open.
            edges[{std::min(a, b), std::max(a, b)}].push_back(t);
        }
    for (const auto& e : edges)
        if (e.second.size() != 2) {
            reason = "is not closed";
            return false;
        }
    // Flips are made in this copy, so the failure inside the fill leaves the caller's triangles
    // untouched.
    std::vector<std::array<int, 3>> out = tris;
    std::vector<int> piece(tris.size(), -1);
    int pieces = 0;
    auto runs = [&](const std::array<int, 3>& t, int a, int b) {
        for (int k = 0; k < 3; ++k)
            if (t[static_cast<size_t>(k)] == a && t[static_cast<size_t>((k + 1) % 3)] == b)
                return true;
        return false;
    };
    for (size_t start = 0; start < tris.size(); ++start) {
        if (piece[start] >= 0)
            continue;
        std::vector<size_t> stack{start}, members;
        piece[start] = pieces;
        while (!stack.empty()) {
            const size_t t = stack.back();
            stack.pop_back();
            members.push_back(t);
            for (int k = 0; k < 3; ++k) {
                const int a = out[t][static_cast<size_t>(k)], b = out[t][static_cast<size_t>((k + 1) % 3)];
                for (size_t u : edges[{std::min(a, b), std::max(a, b)}]) {
                    if (u == t)
                        continue;
                    // Triangles (0,1,2) and (0,1,3) both run 0 to 1; swapping the second's last
                    // two corners gives (0,3,1), which runs 1 to 0.
                    const bool same = runs(out[u], a, b);
                    if (piece[u] < 0) {
                        if (same)
                            std::swap(out[u][1], out[u][2]);
                        // The winding is settled before the triangle is stacked and is not changed
                        // again during the fill, so a later clash cannot be mended by another
                        // flip.
                        piece[u] = pieces;
                        stack.push_back(u);
                    } else if (same) {
                        reason = "cannot be wound consistently";
                        return false;
                    }
                }
            }
        }
        // Sums six times the signed volume; only the sign matters, and as the piece is closed the
        // origin may lie anywhere.
        double volume = 0.0;
        for (size_t t : members)
            volume += dot(v[static_cast<size_t>(out[t][0])],
                          cross(v[static_cast<size_t>(out[t][1])], v[static_cast<size_t>(out[t][2])]));
        // Reversing the whole piece keeps its triangles consistent with one another. A piece of
        // zero volume keeps the winding of its first triangle.
        if (volume < 0)
            for (size_t t : members)
                std::swap(out[t][1], out[t][2]);
        ++pieces;
    }
    tris = std::move(out);
    return true;
}
