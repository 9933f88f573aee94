// Builds and merges on several threads at once give the trees a build on
// one thread gives: independent scenes, scenes sharing one declared object,
// and merges sharing their input trees (whose counts and bounds caches the
// threads then fill and change together). Meant to run under the sanitizers.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "csg/csgpolyhedron.h"
#include "csg/csggroup.h"
#include "csg/csgref.h"
#include "csg/csgsphere.h"
#include "csg/csgcylinder.h"
#include "space/spacetree.h"
#include "util/objectcounts.h"

namespace {

constexpr int THREADS = 6;

std::string xmlOf(const SpaceNodePtr& tree)
{
    std::ostringstream out;
    if (tree)
        tree->writeXml(out, 0, true);
    return out.str();
}

// Runs job(i) for i = 0 .. count-1 spread over THREADS threads.
void onThreads(int count, const std::function<void(int)>& job)
{
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < THREADS; ++t)
        pool.emplace_back([&] {
            for (int i = next++; i < count; i = next++)
                job(i);
        });
    for (std::thread& t : pool)
        t.join();
}

std::unique_ptr<CsgGroup> group(int32_t type, std::vector<CsgObject*> children)
{
    auto g = std::make_unique<CsgGroup>(nullptr, type);
    for (CsgObject* c : children)
        g->addObject(c);
    return g;
}

// Scene i: a drilled block with a sphere on top, different for every i.
std::unique_ptr<CsgGroup> scene(int i)
{
    const float s = 0.1f * static_cast<float>(i);
    auto block = group(CsgObject::CSG_DIFFERENCE,
                       {new CsgBox(nullptr, Vec3(-1 - s, -1, -1), Vec3(1 + s, 1, 1)),
                        new CsgCylinder(nullptr, Vec3(-2 - s, 0, 0), Vec3(2 + s, 0, 0), 0.4 + 0.02 * i),
                        new CsgCylinder(nullptr, Vec3(0, -2, 0), Vec3(0, 2, 0), 0.3)});
    return group(CsgObject::CSG_UNION,
                 {block.release(), new CsgSphere(nullptr, Vec3(s, 1, 0), 0.6 + 0.03 * i)});
}

// Counts its builds, which hand out a fresh box tree each time.
class CountedBox : public CsgObject {
public:
    explicit CountedBox(std::atomic<int>& builds) : CsgObject(nullptr), builds_(builds) {}
    CsgObject* clone() const override { return new CountedBox(*this); }
    bool isSolid() const override { return true; }
    SpaceNodePtr buildTree(const BuildRun& run) override
    {
        ++builds_;
        return CsgBox(nullptr, Vec3(-0.5f, -0.5f, -0.5f), Vec3(0.5f, 0.5f, 0.5f)).build(run);
    }

private:
    std::atomic<int>& builds_;
};

TEST(ConcurrentBuild, IndependentScenesGiveTheSerialTrees)
{
    constexpr int SCENES = 12;
    std::vector<std::string> serial(SCENES);
    for (int i = 0; i < SCENES; ++i) {
        MergeLog log;
        log.silenceWarnings();
        serial[i] = xmlOf(scene(i)->build(BuildRun(nullptr, log)));
        ASSERT_NE(serial[i], "");
    }
    const int partitionsBefore = ObjectCounts::counts("SpacePartition").cur;
    std::vector<std::string> parallel(SCENES);
    onThreads(SCENES, [&](int i) {
        MergeLog log;
        log.silenceWarnings();
        CsgTime times;
        parallel[i] = xmlOf(scene(i)->build(BuildRun(&times, log)));
    });
    for (int i = 0; i < SCENES; ++i)
        EXPECT_EQ(parallel[i], serial[i]) << "scene " << i;
    // Every node the threads made was freed again, exactly once.
    EXPECT_EQ(ObjectCounts::counts("SpacePartition").cur, partitionsBefore);
}

// Every user of one declared object builds it through its own reference at
// the same time; the declared group builds once and all get its tree.
TEST(ConcurrentBuild, SharedDeclaredGroupBuildsOnce)
{
    constexpr int USERS = 16;
    std::atomic<int> builds{0};
    auto declared = group(CsgObject::CSG_DIFFERENCE,
                          {new CountedBox(builds), new CsgSphere(nullptr, Vec3(0.5f, 0.5f, 0.5f), 0.5)});
    std::vector<std::unique_ptr<CsgGroup>> users;
    for (int i = 0; i < USERS; ++i)
        users.push_back(group(CsgObject::CSG_UNION,
                              {new CsgRef(nullptr, declared.get()),
                               new CsgSphere(nullptr, Vec3(0.2f * i, -1, 0), 0.4)}));

    std::vector<SpaceNodePtr> trees(USERS);
    MergeLog log;
    onThreads(USERS, [&](int i) { trees[i] = users[i]->build(BuildRun(nullptr, log)); });
    EXPECT_EQ(builds.load(), 1);
    const SpaceNodePtr shared = declared->cachedTree();
    ASSERT_TRUE(shared);

    for (int i = 0; i < USERS; ++i) {
        SCOPED_TRACE(i);
        MergeLog own;
        const SpaceNodePtr sphere = CsgSphere(nullptr, Vec3(0.2f * i, -1, 0), 0.4).build(nullptr);
        EXPECT_EQ(xmlOf(trees[i]), xmlOf(SpaceTree::merge(shared, sphere, SpaceTree::MERGE_UNION, own)));
    }
}

// Merges of one input tree with many others, all at once: the threads share
// a's nodes and faces and fill a's bounds cache together.
TEST(ConcurrentMerge, SharedInputsGiveTheSerialResults)
{
    const auto sphereTree = [] { return CsgSphere(nullptr, Vec3(0, 0, 0), 1.0, 12).build(nullptr); };
    const auto boxTree = [](int i) {
        const float x = -1.2f + 0.2f * static_cast<float>(i);
        return CsgBox(nullptr, Vec3(x, -0.3f, -0.3f), Vec3(x + 0.5f, 0.3f, 1.5f)).build(nullptr);
    };
    const int ops[] = {SpaceTree::MERGE_UNION, SpaceTree::MERGE_INTERSECTION, SpaceTree::MERGE_DIFFERENCE,
                       SpaceTree::MERGE_EXCLUSIVE};
    constexpr int BOXES = 8;
    constexpr int JOBS = BOXES * 4;

    std::vector<std::string> serial(JOBS);
    {
        const SpaceNodePtr a = sphereTree();
        for (int j = 0; j < JOBS; ++j) {
            MergeLog log;
            log.silenceWarnings();
            serial[j] = xmlOf(SpaceTree::merge(a, boxTree(j / 4), ops[j % 4], log));
        }
    }

    const int partitionsBefore = ObjectCounts::counts("SpacePartition").cur;
    const int facesBefore = ObjectCounts::counts("FaceImpl").cur;
    {
        const SpaceNodePtr a = sphereTree(); // bounds not filled yet
        std::vector<SpaceNodePtr> bs;
        for (int i = 0; i < BOXES; ++i)
            bs.push_back(boxTree(i));
        std::vector<SpaceNodePtr> results(JOBS);
        MergeLog shared;
        shared.silenceWarnings();
        onThreads(JOBS, [&](int j) { results[j] = SpaceTree::merge(a, bs[j / 4], ops[j % 4], shared); });
        EXPECT_EQ(shared.merges(), BOXES * (3 + 3 * 1)); // exclusive runs three top-level merges
        for (int j = 0; j < JOBS; ++j)
            EXPECT_EQ(xmlOf(results[j]), serial[j]) << "box " << j / 4 << " op " << j % 4;
        // Drop the results on many threads at once too.
        onThreads(JOBS, [&](int j) { results[j].reset(); });
    }
    EXPECT_EQ(ObjectCounts::counts("SpacePartition").cur, partitionsBefore);
    EXPECT_EQ(ObjectCounts::counts("FaceImpl").cur, facesBefore);
}

} // namespace
