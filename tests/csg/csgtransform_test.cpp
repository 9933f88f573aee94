#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "csg/csgnull.h"
#include "csg/csgtransform.h"
#include "math/matrix4.h"

namespace {

void expectNear(const Vec3& a, const Vec3& b, float tol = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

std::string scaleError(const Vec3& v)
{
    try {
        CsgTransform t(TRANSFORM_SCALE, v);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

TEST(CsgTransform, ZeroRotationsAndTranslationsLeaveNoTrace)
{
    struct Case {
        int32_t type;
        Vec3 v;
        int32_t expected;
    } cases[] = {
        {TRANSFORM_ROTATE_DEGREES, {0, 0, 0}, TRANSFORM_NONE},
        {TRANSFORM_ROTATE_DEGREES, {1e-7f, 0, 0}, TRANSFORM_NONE},
        {TRANSFORM_TRANSLATE, {0, 0, 0}, TRANSFORM_NONE},
        {TRANSFORM_TRANSLATE, {0, -1e-7f, 0}, TRANSFORM_NONE},
        {TRANSFORM_ROTATE_DEGREES, {0, 90, 0}, TRANSFORM_ROTATE},
        {TRANSFORM_TRANSLATE, {0, 0, 1}, TRANSFORM_TRANSLATE},
        {TRANSFORM_SCALE, {1, 1, 1}, TRANSFORM_SCALE},
    };
    for (const Case& c : cases) {
        CsgTransform t(c.type, c.v);
        EXPECT_EQ(t.type, c.expected) << c.v.x << " " << c.v.y << " " << c.v.z;
        if (c.expected == TRANSFORM_NONE) {
            const Vec3 p(1.5f, -2.0f, 3.0f);
            expectNear(transformPoint(p, t.matrix.forward), p, 0.0f);
            expectNear(transformPoint(p, t.matrix.inverse), p, 0.0f);
        }
    }
}

TEST(CsgTransform, ScaleByZeroIsRefused)
{
    const Vec3 refused[] = {{1, 1, 0}, {0, 1, 1}, {1, 0, 1}, {1, 5e-6f, 1}, {-7e-6f, 2, 2}};
    for (const Vec3& v : refused)
        EXPECT_EQ(scaleError(v), "scaling by zero not allowed.") << v.x << " " << v.y << " " << v.z;

    // A mirror and a small but real factor are accepted.
    EXPECT_EQ(scaleError({-1, 1, 1}), "");
    EXPECT_EQ(scaleError({1, 1e-4f, 1}), "");
}

TEST(CsgTransform, RotationByDegrees)
{
    CsgTransform t(TRANSFORM_ROTATE_DEGREES, Vec3(90, 0, 0));
    EXPECT_EQ(t.type, TRANSFORM_ROTATE);
    EXPECT_FLOAT_EQ(t.vector.x, 90.0f * 0.017453292f); // kept in radians
    // A positive turn about X takes +Y towards -Z.
    expectNear(transformPoint(Vec3(0, 1, 0), t.matrix.forward), Vec3(0, 0, -1));
    expectNear(transformPoint(Vec3(0, 0, -1), t.matrix.inverse), Vec3(0, 1, 0));

    // Three angles turn about X first, then Y, then Z.
    CsgTransform xyz(TRANSFORM_ROTATE_DEGREES, Vec3(30, 45, 60));
    const Vec3 p(0.3f, -0.7f, 1.1f);
    Vec3 q = p;
    q = transformPoint(q, Matrix4::rotationX(30 * 0.017453292f));
    q = transformPoint(q, Matrix4::rotationY(45 * 0.017453292f));
    q = transformPoint(q, Matrix4::rotationZ(60 * 0.017453292f));
    expectNear(transformPoint(p, xyz.matrix.forward), q);
    expectNear(transformPoint(q, xyz.matrix.inverse), p);
}

TEST(CsgTransform, TakesTheFirstThreeComponentsOfAVectorValue)
{
    CsgTransform shortOne(TRANSFORM_TRANSLATE, std::vector<float>{2.0f});
    expectNear(shortOne.vector, Vec3(2, 0, 0), 0.0f);
    CsgTransform longOne(TRANSFORM_TRANSLATE, std::vector<float>{1, 2, 3, 4, 5});
    expectNear(longOne.vector, Vec3(1, 2, 3), 0.0f);
    CsgTransform empty(TRANSFORM_TRANSLATE, std::vector<float>{});
    EXPECT_EQ(empty.type, TRANSFORM_NONE);
    EXPECT_THROW(CsgTransform(TRANSFORM_SCALE, std::vector<float>{2, 2}), std::runtime_error);
}

TEST(CsgTransform, NonFiniteValuesAreRefused)
{
    const float inf = INFINITY;
    EXPECT_THROW(CsgTransform(TRANSFORM_SCALE, Vec3(inf, 1, 1)), std::runtime_error);
    EXPECT_THROW(CsgTransform(TRANSFORM_TRANSLATE, Vec3(0, NAN, 0)), std::runtime_error);
    EXPECT_THROW(CsgTransform(TRANSFORM_ROTATE_DEGREES, Vec3(0, 0, -inf)), std::runtime_error);
}

TEST(CsgObjectTransform, ComposesInTheOrderWritten)
{
    struct Case {
        std::vector<std::pair<int32_t, Vec3>> list;
        Vec3 from, to;
    } cases[] = {
        {{{TRANSFORM_SCALE, {2, 2, 2}}, {TRANSFORM_TRANSLATE, {1, 0, 0}}}, {1, 0, 0}, {3, 0, 0}},
        {{{TRANSFORM_TRANSLATE, {1, 0, 0}}, {TRANSFORM_SCALE, {2, 2, 2}}}, {1, 0, 0}, {4, 0, 0}},
        {{{TRANSFORM_TRANSLATE, {1, 0, 0}}, {TRANSFORM_ROTATE_DEGREES, {0, 0, 90}}}, {0, 0, 0}, {0, -1, 0}},
        {{{TRANSFORM_ROTATE_DEGREES, {0, 0, 90}}, {TRANSFORM_TRANSLATE, {1, 0, 0}}}, {0, 0, 0}, {1, 0, 0}},
        {{{TRANSFORM_ROTATE_DEGREES, {0, 0, 0}}, {TRANSFORM_TRANSLATE, {0, 0, 0}}}, {7, 8, 9}, {7, 8, 9}},
        {{}, {7, 8, 9}, {7, 8, 9}},
    };
    for (const Case& c : cases) {
        CsgNull object(nullptr);
        for (const auto& [type, v] : c.list)
            object.addTransform(std::make_unique<CsgTransform>(type, v));
        const MatrixPair m = object.transform();
        expectNear(transformPoint(c.from, m.forward), c.to);
        expectNear(transformPoint(c.to, m.inverse), c.from);
    }
}

} // namespace
