// Progress while building: the steps a build reports reach exactly the count
// made beforehand, also when declared groups are referred to more than once,
// and the counts never go back.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "csg/buildrun.h"
#include "csg/buildsteps.h"
#include "csg/csggroup.h"
#include "csg/csgpolyhedron.h"
#include "csg/csgref.h"
#include "csg/csgsphere.h"

namespace {

struct Recorder : Progress {
    struct Report {
        std::string phase;
        std::size_t done, total;
    };
    std::vector<Report> reports;
    void report(const char* phase, std::size_t done, std::size_t total) override
    {
        reports.push_back({phase, done, total});
    }
};

std::unique_ptr<CsgObject> box(float x0, float x1)
{
    return std::make_unique<CsgBox>(nullptr, Vec3(x0, 0, 0), Vec3(x1, 1, 1));
}

// difference { union { box, box }, sphere, ref(declared), ref(declared) }
// where declared = intersection { box, box, box }.
std::unique_ptr<CsgGroup> scene()
{
    auto root = std::make_unique<CsgGroup>(nullptr, CsgObject::CSG_UNION);
    auto declared = std::make_unique<CsgGroup>(nullptr, CsgObject::CSG_INTERSECTION);
    declared->addObject(box(0, 3));
    declared->addObject(box(1, 4));
    declared->addObject(box(2, 5));
    auto difference = std::make_unique<CsgGroup>(nullptr, CsgObject::CSG_DIFFERENCE);
    auto both = std::make_unique<CsgGroup>(nullptr, CsgObject::CSG_UNION);
    both->addObject(box(0, 2));
    both->addObject(box(1, 6));
    difference->addObject(std::move(both));
    difference->addObject(std::make_unique<CsgSphere>(nullptr, Vec3(1, 1, 1), 0.5f, 8));
    difference->addObject(std::make_unique<CsgRef>(nullptr, declared.get()));
    difference->addObject(std::make_unique<CsgRef>(nullptr, declared.get()));
    root->addObject(std::move(difference));
    root->adoptDeclared(std::move(declared));
    return root;
}

TEST(BuildProgress, StepsReachTheCountMadeBefore)
{
    std::unique_ptr<CsgGroup> root = scene();
    // Builds: root 1, difference 4, union 2, declared 3 (once for both
    // references); merges: difference 3, union 1, declared 2.
    const std::size_t total = countBuildSteps(*root);
    EXPECT_EQ(total, 16u);

    Recorder recorder;
    ProgressCounter counter(&recorder);
    counter.begin("building", total);
    CsgTime times;
    ASSERT_TRUE(root->build(BuildRun(&times).setProgress(&counter)));
    EXPECT_EQ(counter.done(), total);

    ASSERT_FALSE(recorder.reports.empty());
    std::size_t previous = 0, merges = 0;
    for (const auto& r : recorder.reports) {
        EXPECT_EQ(r.total, total);
        EXPECT_GE(r.done, previous);
        EXPECT_LE(r.done, total);
        merges += r.phase == "merging" && r.done > previous;
        previous = r.done;
    }
    EXPECT_EQ(recorder.reports.back().done, total);
    EXPECT_EQ(merges, 6u);
}

} // namespace
