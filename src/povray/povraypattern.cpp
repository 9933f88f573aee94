// Pattern values at a point, as POV-Ray 3.7 gives them (checked by printing
// both): the point is taken back through the pattern's transform, moved by
// the turbulence, then
//   gradient V   the fraction of p.V/|V|;      planar      1 - |y|;
//   spherical    1 - |p|;                      boxed       1 - max |p_i|;
//   cylindrical  1 - |(x, z)|;                 onion       the fraction of |p|;
//   checker      the parity of the floors;     radial      the fraction of
//                                              1 - atan2(z, x) / 2 pi;
// the distances clamped to 0. Other kinds are noise: 1/2 + noise/2, clamped.
#include "povray/povraypattern.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "povray/povraynoise.h"

bool PovrayPattern::kindOf(const std::string& w, Kind& kind)
{
    static const struct {
        const char* word;
        Kind kind;
    } kinds[] = {{"gradient", Gradient}, {"planar", Planar},           {"spherical", Spherical},
                 {"boxed", Boxed},       {"onion", Onion},             {"checker", Checker},
                 {"cylindrical", Cylindrical}, {"radial", Radial}};
    for (const auto& k : kinds)
        if (w == k.word) {
            kind = k.kind;
            return true;
        }
    kind = Noise;
    return false;
}

namespace {

double fraction(double v) { return v - std::floor(v); }

} // namespace

double PovrayPattern::at(const double in[3]) const
{
    double p[3];
    toPattern.applyPoint(in, p);
    if (turbulence[0] != 0.0 || turbulence[1] != 0.0 || turbulence[2] != 0.0) {
        double d[3];
        povraynoise::vturbulence(lambda, omega, octaves, p, d);
        for (int i = 0; i < 3; ++i)
            p[i] += turbulence[i] * d[i];
    }
    const double x = p[0], y = p[1], z = p[2];
    switch (kind) {
    case Gradient: return fraction(x * direction[0] + y * direction[1] + z * direction[2]);
    case Planar: return std::max(0.0, 1.0 - std::fabs(y));
    case Spherical: return std::max(0.0, 1.0 - std::sqrt(x * x + y * y + z * z));
    case Boxed: return std::max(0.0, 1.0 - std::max({std::fabs(x), std::fabs(y), std::fabs(z)}));
    case Cylindrical: return std::max(0.0, 1.0 - std::sqrt(x * x + z * z));
    case Onion: return fraction(std::sqrt(x * x + y * y + z * z));
    case Checker: {
        const double s = std::floor(x) + std::floor(y) + std::floor(z);
        return std::fabs(std::fmod(s, 2.0)) == 1.0 ? 1.0 : 0.0;
    }
    case Radial: return fraction(1.0 - std::atan2(z, x) / (2.0 * std::numbers::pi));
    case Noise: break;
    }
    return std::clamp(0.5 + 0.5 * povraynoise::noise(p), 0.0, 1.0);
}
