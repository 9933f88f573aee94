#include "clean/sheetseparation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

namespace {

// Four triangles on the edge from (0,0,0) to (1,0,0), two along it and two
// against it, with their third corners at the given angles about it. Every
// half-edge on that edge must come out with exactly one twin by index.
void expectEveryEdgeTwinned(const double (&angles)[4], const char* name)
{
    std::vector<Vec3> positions{{0, 0, 0}, {1, 0, 0}};
    std::vector<MeshTriangle> triangles;
    for (int k = 0; k < 4; ++k) {
        const double a = angles[k] * M_PI / 180.0;
        positions.push_back(Vec3(0.5f, static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))));
        const std::int32_t c = static_cast<std::int32_t>(positions.size() - 1);
        triangles.push_back(k < 2 ? MeshTriangle{0, 1, c} : MeshTriangle{1, 0, c});
    }
    separateSheets(positions, triangles);
    std::map<std::pair<std::int32_t, std::int32_t>, int> uses;
    for (const MeshTriangle& t : triangles)
        uses[{t[0], t[1]}] += 1;
    for (const auto& [edge, n] : uses) {
        EXPECT_EQ(n, 1) << name;
        const auto twin = uses.find({edge.second, edge.first});
        EXPECT_TRUE(twin != uses.end() && twin->second == 1) << name;
    }
    EXPECT_EQ(uses.size(), 4u) << name;
}

TEST(SheetSeparation, FourTrianglesOnAnEdgePairUpWhateverTheirOrderAbout)
{
    // Along, against, along, against: two solid wedges.
    const double alternating[4] = {0, 180, 90, 270};
    expectEveryEdgeTwinned(alternating, "alternating");
    // Both along before both against, as slivers nearly on the edge leave
    // them: the angles alone pair only one of the two.
    const double bunched[4] = {0, 10, 20, 30};
    expectEveryEdgeTwinned(bunched, "bunched");
}

} // namespace
