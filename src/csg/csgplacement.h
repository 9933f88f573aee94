#pragma once

#include "csg/buildrun.h"
#include "csg/csgtime.h"
#include "math/matrixpair.h"
#include "math/vec3.h"
#include "space/spacetree.h"
#include "space/spreadchain.h"
#include "util/stopwatch.h"

// The pair that stands a solid built along +Y from height 0 on the axis from
// base to cap: rotate +Y onto the axis, move to base, then apply m.
// `length` receives the distance from base to cap.
MatrixPair axisPlacement(const Vec3& base, const Vec3& cap, const MatrixPair& m, double& length);

// The last two phases of a round solid's build: its tree from the tessellated
// faces (construction time), then carried to its place (transform time).
// Where only the solid counts, a fine solid gets a chain in any order, of
// faces carried to their place first (construction time); a solid already in
// its place is not carried, since the identity only copies every face (and
// turns -0 into 0).
constexpr std::size_t SPREAD_CHAIN_FACES = 512;

inline const FaceListImpl* facesOf(const FaceListImpl& faces) { return &faces; }
inline const FaceListImpl* facesOf(const FaceList& faces) { return faces ? &*faces : nullptr; }

template <class Faces>
SpaceNodePtr buildPlaced(const Faces& faces, const MatrixPair& placement, const BuildRun& run, Stopwatch& watch)
{
    watch.restart();
    const FaceListImpl* list = facesOf(faces);
    if (run.solidOnly() && list != nullptr && list->size() >= SPREAD_CHAIN_FACES) {
        SpaceNodePtr tree = SpaceTree::buildSpreadChain(*list, placement);
        CsgTimes::add(run.times(), &CsgTime::constructionMs, watch.elapsed());
        return tree;
    }
    SpaceNodePtr tree = SpaceTree::buildConvex(faces);
    CsgTimes::add(run.times(), &CsgTime::constructionMs, watch.elapsed());

    watch.restart();
    if (!run.solidOnly() || !placement.isIdentity())
        SpaceTree::transform(tree, placement);
    CsgTimes::add(run.times(), &CsgTime::transformMs, watch.elapsed());
    return tree;
}
