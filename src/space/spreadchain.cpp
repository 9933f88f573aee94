// A convex solid is the part of space behind all of its faces' planes, so any
// order of those planes makes a chain that holds it. The strategy's order
// costs a search at every level; where only the solid counts the chain takes
// the faces in a scattered order instead, fixed by a seeded shuffle, which
// costs one pass. It walks about as well: a face cut down such a chain soon
// shrinks to its final shape, and the planes it then misses it passes by the
// side test alone. Each level holds one face; faces of one plane take a
// level each, which holds the same solid.
#include "space/spreadchain.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "face/partition.h"
#include "space/convexchain.h"
#include "space/spaceleaf.h"
#include "space/spacepartition.h"
#include "space/spacetree.h"
#include "util/parallelwork.h"

namespace {

// splitmix64: a fixed sequence, the same on every platform.
std::uint64_t nextRandom(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr std::size_t PARALLEL_FACES = 2048;

} // namespace

namespace SpaceTree {

SpaceNodePtr buildSpreadChain(const FaceListImpl& input, const MatrixPair& m)
{
    if (!input.anyValid())
        return outLeaf();
    if (!chainIndexable(input)) {
        SpaceNodePtr tree = buildConvex(input);
        if (!m.isIdentity())
            transform(tree, m);
        return tree;
    }
    std::vector<Face> faces(input.begin(), input.end());
    if (!m.isIdentity())
        forStretches(faces.size(), PARALLEL_FACES, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                faces[i].transform(m);
        });
    std::uint64_t state = faces.size();
    for (std::size_t i = faces.size(); i > 1; --i)
        std::swap(faces[i - 1], faces[nextRandom(state) % i]);

    std::vector<Partition> levels(faces.size());
    forStretches(faces.size(), PARALLEL_FACES, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            FaceList parallel = FaceList::make();
            parallel.edit().add(std::move(faces[i]));
            levels[i] = Partition(Plane(), std::move(parallel), FaceList::make());
            levels[i].plane(); // the stored plane becomes the face's
        }
    });
    SpaceNodePtr below = inLeaf();
    for (std::size_t i = levels.size(); i-- > 0;)
        below = SpaceNodePtr(new SpacePartition(levels[i], std::move(below), outLeaf()));
    return below;
}

} // namespace SpaceTree
