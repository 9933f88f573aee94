// Welding: positions within a few tolerances of an earlier one take its index
// (a grid of cells as wide as that distance finds it), so corners that two
// faces computed separately from one crossing become one position; planes go
// through a tolerant pool, so fragments of one face share one plane index.
// Welding can make a polygon repeat a corner; such repeats and the spikes
// they leave are cut out of the loop before it is stored, and polygons no
// wider than the welding distance are left out.

#include "clean/planarpolygons.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <utility>
#include <vector>

#include "math/mathutil.h"
#include "math/tolerantorder.h"

namespace {

// Positions this many tolerances apart (at their scale) are one.
constexpr double WELD_TOLERANCES = 4.0;

// An open-addressed table from keys to indices (never negative), at most
// half full, since nearly every key the welder looks up is new.
template <class Key, class Hash>
class IndexTable {
public:
    // The key's index, or -1.
    std::int32_t find(const Key& key) const
    {
        if (slots_.empty())
            return -1;
        for (std::size_t at = spot(key);; at = (at + 1) & (slots_.size() - 1)) {
            if (slots_[at].value < 0)
                return -1;
            if (slots_[at].key == key)
                return slots_[at].value;
        }
    }

    // Makes `value` the key's index; returns the one it had, or -1.
    std::int32_t exchange(const Key& key, std::int32_t value)
    {
        if (2 * (used_ + 1) > slots_.size())
            grow();
        for (std::size_t at = spot(key);; at = (at + 1) & (slots_.size() - 1)) {
            Slot& s = slots_[at];
            if (s.value < 0) {
                s = Slot{key, value};
                ++used_;
                return -1;
            }
            if (s.key == key)
                return std::exchange(s.value, value);
        }
    }

private:
    struct Slot {
        Key key{};
        std::int32_t value = -1;
    };

    std::size_t spot(const Key& key) const
    {
        return static_cast<std::size_t>((Hash{}(key) * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    void grow()
    {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<std::size_t>(64, 2 * old.size()), Slot{});
        shift_ = 64 - std::countr_zero(slots_.size());
        used_ = 0;
        for (const Slot& s : old)
            if (s.value >= 0)
                exchange(s.key, s.value);
    }

    std::vector<Slot> slots_; // a power of two long
    int shift_ = 64;
    std::size_t used_ = 0;
};

struct CellHash {
    std::uint64_t operator()(std::uint64_t key) const { return key; }
};

// A position by its exact bits.
using PositionBits = std::array<std::uint32_t, 3>;
struct PositionHash {
    std::uint64_t operator()(const PositionBits& b) const
    {
        return (static_cast<std::uint64_t>(b[0]) << 32 | b[1]) ^ (b[2] * 0xC2B2AE3D27D4EB4Full);
    }
};

PositionBits bitsOf(const Vec3& p)
{
    return {std::bit_cast<std::uint32_t>(p.x), std::bit_cast<std::uint32_t>(p.y), std::bit_cast<std::uint32_t>(p.z)};
}

class Welder {
public:
    // maxAbs: the largest coordinate magnitude that will be welded.
    Welder(PlanarPolygons& out, double maxAbs)
        : out_(out), cell_(WELD_TOLERANCES * math::EPSILON * (maxAbs + 1.0))
    {
    }

    // A position met again takes the index it took before: no index below
    // that one can match it since, as every index stored later is larger.
    std::int32_t position(const Vec3& p)
    {
        const PositionBits bits = bitsOf(p);
        if (const std::int32_t seen = seen_.find(bits); seen >= 0)
            return seen;
        const std::int32_t index = search(p);
        seen_.exchange(bits, index);
        return index;
    }

private:
    std::int32_t search(const Vec3& p)
    {
        const std::int64_t cx = cellOf(p.x), cy = cellOf(p.y), cz = cellOf(p.z);
        const double scale = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}) + 1.0;
        const double tol = WELD_TOLERANCES * math::EPSILON * scale;
        // A match lies at most one cell away, and only across a side that
        // p is near (twice the tolerance covers the rounding of the cells).
        const auto lowest = [&](float v, std::int64_t c) { return cellOf(v - 2.0 * tol) < c ? c - 1 : c; };
        const auto highest = [&](float v, std::int64_t c) { return cellOf(v + 2.0 * tol) > c ? c + 1 : c; };
        std::int32_t found = -1;
        for (std::int64_t x = lowest(p.x, cx); x <= highest(p.x, cx); ++x)
            for (std::int64_t y = lowest(p.y, cy); y <= highest(p.y, cy); ++y)
                for (std::int64_t z = lowest(p.z, cz); z <= highest(p.z, cz); ++z) {
                    for (std::int32_t i = cells_.find(key(x, y, z)); i >= 0; i = next_[i]) {
                        const Vec3& q = out_.positions[i];
                        if ((found < 0 || i < found) && std::fabs(q.x - p.x) <= tol &&
                            std::fabs(q.y - p.y) <= tol && std::fabs(q.z - p.z) <= tol)
                            found = i;
                    }
                }
        if (found >= 0)
            return found;
        const auto next = static_cast<std::int32_t>(out_.positions.size());
        out_.positions.push_back(p);
        next_.push_back(cells_.exchange(key(cx, cy, cz), next));
        return next;
    }

public:
    std::int32_t plane(const Plane& plane)
    {
        const auto next = static_cast<std::int32_t>(out_.planes.size());
        const auto [index, stored] = planes_.findOrInsert({plane.a, plane.b, plane.c, plane.d}, next);
        if (stored)
            out_.planes.push_back(plane);
        return index;
    }

    // Appends the loop (already welded) as a polygon unless it degenerates.
    void addPolygon(std::vector<std::int32_t>& loop, std::int32_t planeIndex)
    {
        tidy(loop);
        if (loop.size() < 3 || isSliver(loop))
            return;
        out_.loops.insert(out_.loops.end(), loop.begin(), loop.end());
        out_.starts.push_back(static_cast<std::uint32_t>(out_.loops.size()));
        out_.planeOf.push_back(planeIndex);
    }

private:
    // No wider than the welding distance: such a polygon covers no area, and
    // its neighbours meet across it once their edges are split at its corners.
    bool isSliver(const std::vector<std::int32_t>& loop) const
    {
        Vec3d twiceArea;
        double longest = 0.0, scale = 1.0;
        for (std::size_t k = 0; k < loop.size(); ++k) {
            const Vec3d p(out_.positions[loop[k]]), q(out_.positions[loop[(k + 1) % loop.size()]]);
            twiceArea += cross(p, q);
            longest = std::max(longest, length(q - p));
            scale = std::max({scale, std::fabs(p.x) + 1.0, std::fabs(p.y) + 1.0, std::fabs(p.z) + 1.0});
        }
        return length(twiceArea) <= longest * WELD_TOLERANCES * math::EPSILON * scale;
    }

    // Removes repeated neighbours (cyclically) and spikes a, b, a.
    static void tidy(std::vector<std::int32_t>& loop)
    {
        std::vector<std::int32_t> kept;
        kept.reserve(loop.size());
        for (std::int32_t v : loop) {
            if (!kept.empty() && kept.back() == v)
                continue;
            kept.push_back(v);
            while (kept.size() >= 3 && kept[kept.size() - 3] == kept.back()) {
                kept.pop_back();
                kept.pop_back();
            }
        }
        bool changed = true;
        while (changed && kept.size() >= 3) {
            changed = false;
            if (kept.front() == kept.back()) {
                kept.pop_back();
                changed = true;
            } else if (kept[kept.size() - 2] == kept.front() || kept[1] == kept.back()) {
                // A spike across the loop's seam.
                if (kept[kept.size() - 2] == kept.front())
                    kept.pop_back();
                else
                    kept.erase(kept.begin());
                kept.erase(kept.begin());
                changed = true;
            }
        }
        loop.swap(kept);
    }

    std::int64_t cellOf(double v) const { return static_cast<std::int64_t>(std::floor(v / cell_)); }
    static std::uint64_t key(std::int64_t x, std::int64_t y, std::int64_t z)
    {
        return (static_cast<std::uint64_t>(x & 0x1fffff) << 42) | (static_cast<std::uint64_t>(y & 0x1fffff) << 21) |
               static_cast<std::uint64_t>(z & 0x1fffff);
    }

    PlanarPolygons& out_;
    double cell_;
    IndexTable<std::uint64_t, CellHash> cells_; // per occupied cell, the last position put in it
    std::vector<std::int32_t> next_;             // per position, the one before it in its cell
    IndexTable<PositionBits, PositionHash> seen_; // the index each position took

    TolerantIndexMap<4> planes_;
};

} // namespace

PlanarPolygons weldFaces(const FaceListImpl& faces)
{
    double maxAbs = 0.0;
    for (const Face& face : faces)
        if (face)
            for (const Vertex& v : face->vertices())
                maxAbs = std::max({maxAbs, std::fabs(static_cast<double>(v.x)), std::fabs(static_cast<double>(v.y)),
                                   std::fabs(static_cast<double>(v.z))});
    PlanarPolygons out;
    Welder welder(out, maxAbs);
    std::vector<std::int32_t> loop;
    for (const Face& face : faces) {
        if (!face || !face->isValid())
            continue;
        loop.clear();
        for (const Vertex& v : face->vertices())
            loop.push_back(welder.position(v.position()));
        welder.addPolygon(loop, welder.plane(face->plane()));
    }
    return out;
}

PlanarPolygons weldMesh(const IndexedMesh& mesh)
{
    double maxAbs = 0.0;
    for (const auto& p : mesh.positions)
        maxAbs = std::max({maxAbs, std::fabs(static_cast<double>(p[0])), std::fabs(static_cast<double>(p[1])),
                           std::fabs(static_cast<double>(p[2]))});
    PlanarPolygons out;
    Welder welder(out, maxAbs);
    std::vector<std::int32_t> loop;
    for (std::size_t i = 0; i < mesh.polygonCount(); ++i) {
        const auto corners = mesh.polygon(i);
        if (corners.size() < 3)
            continue;
        Vec3d normal;
        Vec3d centre;
        for (std::size_t k = 0; k < corners.size(); ++k) {
            const auto& p = mesh.positions[corners[k].position];
            const auto& q = mesh.positions[corners[(k + 1) % corners.size()].position];
            normal.x += (static_cast<double>(p[1]) - q[1]) * (static_cast<double>(p[2]) + q[2]);
            normal.y += (static_cast<double>(p[2]) - q[2]) * (static_cast<double>(p[0]) + q[0]);
            normal.z += (static_cast<double>(p[0]) - q[0]) * (static_cast<double>(p[1]) + q[1]);
            centre += Vec3d(p[0], p[1], p[2]);
        }
        const double len = length(normal);
        if (!(len > 0.0) || !std::isfinite(len))
            continue;
        normal = normal / len;
        centre = centre / static_cast<double>(corners.size());
        const Plane plane(static_cast<float>(normal.x), static_cast<float>(normal.y),
                          static_cast<float>(normal.z), static_cast<float>(-dot(normal, centre)));
        loop.clear();
        for (const MeshCorner& c : corners) {
            const auto& p = mesh.positions[c.position];
            loop.push_back(welder.position(Vec3(p[0], p[1], p[2])));
        }
        welder.addPolygon(loop, welder.plane(plane));
    }
    return out;
}
