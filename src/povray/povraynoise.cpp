// Gradient noise: each lattice point gets one of twelve edge directions of a
// cube from a hash of its coordinates; the noise at a point blends the dot
// products of those directions with the offsets to the eight corners around
// it, with a fade of zero first and second derivative at the corners. The
// turbulence sums octaves of it; its components are read at points shifted
// far apart so that they do not follow one another. The hash is a plain
// integer mix, so the values are the same on every machine.
#include "povray/povraynoise.h"

#include <cmath>
#include <cstdint>

namespace povraynoise {

namespace {

std::uint32_t hash(std::int64_t i, std::int64_t j, std::int64_t k)
{
    std::uint64_t h = static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(j) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(k) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return static_cast<std::uint32_t>(h);
}

double corner(std::int64_t i, std::int64_t j, std::int64_t k, double dx, double dy, double dz)
{
    static const signed char g[12][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1},
                                         {1, 0, -1}, {-1, 0, -1}, {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}};
    const signed char* d = g[hash(i, j, k) % 12];
    return d[0] * dx + d[1] * dy + d[2] * dz;
}

double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
double mix(double a, double b, double t) { return a + t * (b - a); }

} // namespace

double noise(const double p[3])
{
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
        return 0.0;
    const double fx = std::floor(p[0]), fy = std::floor(p[1]), fz = std::floor(p[2]);
    // Far out the lattice index would overflow; the noise repeats there.
    const auto cell = [](double f) { return static_cast<std::int64_t>(std::fmod(f, 1e15)); };
    const std::int64_t i = cell(fx), j = cell(fy), k = cell(fz);
    const double x = p[0] - fx, y = p[1] - fy, z = p[2] - fz;
    const double u = fade(x), v = fade(y), w = fade(z);
    const double x00 = mix(corner(i, j, k, x, y, z), corner(i + 1, j, k, x - 1, y, z), u);
    const double x10 = mix(corner(i, j + 1, k, x, y - 1, z), corner(i + 1, j + 1, k, x - 1, y - 1, z), u);
    const double x01 = mix(corner(i, j, k + 1, x, y, z - 1), corner(i + 1, j, k + 1, x - 1, y, z - 1), u);
    const double x11 =
        mix(corner(i, j + 1, k + 1, x, y - 1, z - 1), corner(i + 1, j + 1, k + 1, x - 1, y - 1, z - 1), u);
    return mix(mix(x00, x10, v), mix(x01, x11, v), w);
}

void vturbulence(double lambda, double omega, int octaves, const double p[3], double out[3])
{
    static const double shift[3][3] = {{0, 0, 0}, {31.416, -47.853, 12.734}, {-93.012, 5.557, 71.249}};
    out[0] = out[1] = out[2] = 0.0;
    double amplitude = 1.0, frequency = 1.0;
    for (int o = 0; o < octaves; ++o) {
        for (int c = 0; c < 3; ++c) {
            const double q[3] = {p[0] * frequency + shift[c][0], p[1] * frequency + shift[c][1],
                                 p[2] * frequency + shift[c][2]};
            out[c] += amplitude * noise(q);
        }
        amplitude *= omega;
        frequency *= lambda;
    }
}

} // namespace povraynoise
