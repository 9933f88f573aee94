// Boundary evaluation. The merge of two trees cuts one tree by every plane of
// the other and carries all the fragments along; the clean mode only needs
// the result's surface. So a group keeps, of each part's surface, the pieces
// that bound the result, judged by the other parts:
// - union: pieces outside every other part;
// - intersection: pieces inside every other part;
// - difference: the first part's pieces outside the others, and the others'
//   pieces inside the first part and outside the rest, turned round.
// A piece lying on another part's surface is judged on its own two sides;
// where two parts share a surface, the copy of the earlier part stays. The
// group's solid is kept as the expression over its parts' trees
// (evaluation/solidexpression.h), by which the enclosing groups judge its
// pieces in turn. Parts are worked on side by side; the result is put
// together in scene order, so it is the same for any number of threads.
#include "evaluation/boundaryevaluation.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "csg/balancedmerge.h"
#include "csg/csgref.h"
#include "csg/csgscene.h"
#include "csg/csgtime.h"
#include "evaluation/solidexpression.h"
#include "space/boundaryextraction.h"
#include "space/deepstack.h"
#include "util/assertion.h"
#include "util/parallelwork.h"
#include "util/stopwatch.h"

namespace {

// A part's solid and its surface; no solid for a part without geometry.
struct Part {
    SolidPtr solid;
    FaceList faces;
    bool complemented = false; // a subtracted part: its solid's complement counts
};

// A part of this many faces or more sorts a list in stretches, one face or a
// 64th of the list each, on all cores: a box's few faces going down a fine
// sphere's chain are otherwise one long walk. The stretches are fixed by the
// list alone and joined in order, so the pieces are the same for any number
// of threads.
constexpr std::size_t HEAVY_PART_FACES = 4096;
constexpr std::size_t STRETCHES = 64;

void sortInStretches(const Part& part, const FaceListImpl& faces, int look, FaceListImpl& in, FaceListImpl& out)
{
    const std::size_t n = faces.size();
    const std::size_t count = std::min(n, STRETCHES);
    std::vector<FaceListImpl> ins(count), outs(count);
    forStretches(count, 2, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            FaceListImpl stretch;
            for (std::size_t i = k * n / count; i < (k + 1) * n / count; ++i)
                stretch.add(faces[i]);
            part.solid->sort(stretch, look, ins[k], outs[k]);
        }
    });
    for (std::size_t k = 0; k < count; ++k) {
        in.takeAll(ins[k]);
        out.takeAll(outs[k]);
    }
}

// The pieces of faces (whose box is given) inside (or outside) the part,
// judged on the look side. A list clear of the part's box is kept or dropped
// whole; otherwise the box is brought up to date.
FaceListImpl kept(const Part& part, FaceListImpl faces, Bounds& box, int look, bool inside)
{
    if (const int s = part.solid->settles(box); s != 0)
        return ((s < 0) != part.complemented) == inside ? std::move(faces) : FaceListImpl();
    FaceListImpl in;
    FaceListImpl out;
    if (faces.size() >= 2 && part.faces->size() >= HEAVY_PART_FACES)
        sortInStretches(part, faces, look, in, out);
    else
        part.solid->sort(faces, box, look, in, out);
    FaceListImpl& result = inside != part.complemented ? in : out;
    box = result.bounds();
    return std::move(result);
}

// A part's surface is kept where the result's solid lies behind it and not
// in front of it. In a union that is where no other part lies just in front;
// an earlier part also takes the pieces on its own surface. In an
// intersection (of parts or their complements) every other part must lie just
// behind; an earlier part, on both sides.
FaceListImpl keptSurface(const std::vector<Part>& parts, std::size_t i, bool unite)
{
    FaceListImpl faces(*parts[i].faces);
    if (parts[i].complemented)
        faces.flip();
    Bounds box = faces.bounds();
    for (std::size_t j = 0; j < parts.size() && !faces.empty(); ++j) {
        if (j == i)
            continue;
        if (unite) {
            faces = kept(parts[j], std::move(faces), box, +1, false);
            if (j < i)
                faces = kept(parts[j], std::move(faces), box, -1, false);
        } else {
            faces = kept(parts[j], std::move(faces), box, -1, true);
            if (j < i)
                faces = kept(parts[j], std::move(faces), box, +1, true);
        }
    }
    return faces;
}

class Evaluation {
public:
    std::optional<Part> of(CsgObject& object, const BuildRun& run)
    {
        if (auto* ref = dynamic_cast<CsgRef*>(&object))
            return shared(*ref->target, run);
        auto* group = dynamic_cast<CsgGroup*>(&object);
        if (group == nullptr || group->type == CsgObject::CSG_SYMMETRIC_DIFFERENCE)
            return leaf(object, run);
        // A chain of declarations nests groups thousands deep: every so many
        // levels the walk goes on on a fresh stack.
        constexpr int LEVELS_PER_STACK = 256;
        if (run.depth() > 0 && run.depth() % LEVELS_PER_STACK == 0)
            return SpaceStack::callOnOwnStack(32L * LEVELS_PER_STACK, [&] { return ofGroup(*group, run); });
        return ofGroup(*group, run);
    }

private:
    // A declared object is worked out once for all its uses.
    std::optional<Part> shared(CsgObject& target, const BuildRun& run)
    {
        std::shared_ptr<Entry> entry;
        {
            const std::lock_guard lock(mutex_);
            std::shared_ptr<Entry>& e = entries_[&target];
            if (!e)
                e = std::make_shared<Entry>();
            entry = e;
        }
        std::call_once(entry->once, [&] { entry->part = of(target, run); });
        return entry->part;
    }

    static std::optional<Part> leaf(CsgObject& object, const BuildRun& run)
    {
        SpaceNodePtr tree = object.build(run);
        if (!tree)
            return std::nullopt;
        Part part;
        part.faces = collectBoundaryFaces(tree);
        // A closed solid leaves all far space outside; other objects (a
        // half-space) are sorted by their trees everywhere.
        part.solid = SolidExpression::leaf(std::move(tree), object.isSolid());
        return part;
    }


    std::optional<Part> ofGroup(CsgGroup& group, const BuildRun& run)
    {
        CsgGroup::requireDepthBelowLimit(run);
        const int type = group.type;
        FF_ASSERT((type != CsgObject::CSG_INVERSE && type != CsgObject::CSG_RECONSTRUCT) || group.objects.size() <= 1,
                  "more than one child object not allowed for 'inverse' or '_reconstruct'");

        std::vector<std::optional<Part>> built(group.objects.size());
        forEachInParallel(group.objects.size(), run.nested(), [&](std::size_t i, const BuildRun& task) {
            built[i] = of(*group.objects[i], task);
            task.step("building");
        });
        std::vector<Part> parts;
        for (std::optional<Part>& p : built)
            if (p)
                parts.push_back(std::move(*p));
        if (parts.empty())
            return std::nullopt;

        run.enter("merging");
        Stopwatch watch;
        Part result;
        if (type == CsgObject::CSG_INVERSE) {
            FaceList faces = FaceList::copyOf(*parts[0].faces);
            faces.edit().flip();
            result.faces = std::move(faces);
            result.solid = SolidExpression::combine(SolidExpression::COMPLEMENT, {parts[0].solid});
        } else if (parts.size() == 1) {
            result = std::move(parts[0]);
        } else {
            const bool unite = type != CsgObject::CSG_INTERSECTION && type != CsgObject::CSG_DIFFERENCE;
            if (type == CsgObject::CSG_DIFFERENCE)
                for (std::size_t i = 1; i < parts.size(); ++i)
                    parts[i].complemented = true;
            // Each part's faces are sorted as one list, but against a part of
            // thousands of faces (see sortInStretches). The clean-up depends
            // on the order of its input, and stretches sorted apart moved a
            // random scene's volume by 1.6e-5 against the default solid's.
            std::vector<FaceListImpl> surfaces(parts.size());
            forEachInParallel(parts.size(), run, [&](std::size_t i, const BuildRun&) {
                surfaces[i] = keptSurface(parts, i, unite);
            });
            FaceList faces = FaceList::make();
            for (const FaceListImpl& s : surfaces)
                faces.edit().appendValid(s);
            result.faces = std::move(faces);
            std::vector<SolidPtr> solids;
            for (const Part& p : parts)
                solids.push_back(p.solid);
            const auto kind = type == CsgObject::CSG_INTERSECTION ? SolidExpression::INTERSECTION
                              : type == CsgObject::CSG_DIFFERENCE  ? SolidExpression::DIFFERENCE
                                                                   : SolidExpression::UNION;
            result.solid = SolidExpression::combine(kind, std::move(solids));
            for (std::size_t i = 1; i < parts.size(); ++i)
                run.step("merging");
        }

        const MatrixPair m = group.transform();
        if (!m.isIdentity()) {
            FaceList faces = FaceList::copyOf(*result.faces);
            faces.edit().transform(m);
            result.faces = std::move(faces);
            result.solid = result.solid->transformed(m);
        }
        CsgTimes::add(run.times(), &CsgTime::mergeMs, watch.elapsed());
        return result;
    }

    struct Entry {
        std::once_flag once;
        std::optional<Part> part;
    };
    std::mutex mutex_;
    std::map<const CsgObject*, std::shared_ptr<Entry>> entries_;
};

} // namespace

FaceList evaluateBoundary(CsgGroup& scene, const BuildRun& run)
{
    Evaluation evaluation;
    std::optional<Part> part = evaluation.of(scene, run);
    if (!part)
        return FaceList();
    return part->faces;
}

SceneBoundary evaluateSceneBoundary(CsgGroup& scene, const BuildRun& run)
{
    // A tiny scene is cleaned in its frame: in its own unit the clean-up's
    // tolerances, absolute there, swallow its faces.
    SceneBoundary boundary;
    boundary.exponent = rescaleSceneKeepingLargerFrame(scene);
    boundary.faces = evaluateBoundary(scene, run.withBalancedMerges(true).withSolidOnly(true));
    return boundary;
}
