// Spline evaluation, matched against POV-Ray 3.7's values:
//  - linear: straight between neighbouring points;
//  - quadratic: between points i and i+1 the parabola through points i-1, i
//    and i+1 (the first piece takes points 0, 1 and 2);
//  - cubic: Hermite pieces whose tangent at a point is the mean of the
//    slopes of its two chords; the first and last points only steer, the
//    curve runs from the second point to the last but one;
//  - natural: the cubic spline through every point with no bending at the
//    two ends (a tridiagonal system for the second derivatives).
// Every kind holds its end values beyond the range it covers. Too few points
// for a kind fall back to the linear one.
#include "povray/povrayspline.h"

#include <algorithm>

bool PovraySpline::kindOf(const std::string& word, Kind& kind)
{
    if (word == "linear_spline")
        kind = Linear;
    else if (word == "quadratic_spline")
        kind = Quadratic;
    else if (word == "cubic_spline")
        kind = Cubic;
    else if (word == "natural_spline")
        kind = Natural;
    else
        return false;
    return true;
}

void PovraySpline::add(double time, std::vector<double> point)
{
    const auto at = std::upper_bound(times.begin(), times.end(), time);
    const auto index = at - times.begin();
    times.insert(at, time);
    points.insert(points.begin() + index, std::move(point));
    size_t size = 0;
    for (const auto& p : points)
        size = std::max(size, p.size());
    for (auto& p : points)
        p.resize(size, 0.0);
}

namespace {

// The parabola through (ta, a), (tb, b), (tc, c) at t, per component.
double parabola(double ta, double a, double tb, double b, double tc, double c, double t)
{
    return a * (t - tb) * (t - tc) / ((ta - tb) * (ta - tc)) + b * (t - ta) * (t - tc) / ((tb - ta) * (tb - tc)) +
           c * (t - ta) * (t - tb) / ((tc - ta) * (tc - tb));
}

double slope(double t0, double a, double t1, double b) { return t1 > t0 ? (b - a) / (t1 - t0) : 0.0; }

} // namespace

std::vector<double> PovraySpline::at(double t) const
{
    const size_t n = times.size();
    if (n == 0)
        return {};
    Kind k = kind;
    if ((k == Quadratic && n < 3) || (k == Cubic && n < 4) || (k == Natural && n < 3))
        k = Linear;
    const size_t first = k == Cubic ? 1 : 0;
    const size_t last = k == Cubic ? n - 2 : n - 1;
    if (t <= times[first])
        return points[first];
    if (t >= times[last])
        return points[last];
    // The piece [i, i+1] holding t.
    size_t i = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
    i = std::clamp(i, first, last - 1);
    const double t0 = times[i], t1 = times[i + 1];
    const double h = t1 - t0;
    const double u = h > 0.0 ? (t - t0) / h : 0.0;
    std::vector<double> out(points[i].size());
    if (k == Natural) {
        // Second derivatives per component, solved once per call: scenes
        // evaluate a few points, so this stays cheap.
        for (size_t c = 0; c < out.size(); ++c) {
            std::vector<double> m(n, 0.0), diag(n, 1.0), rhs(n, 0.0), upper(n, 0.0), lower(n, 0.0);
            for (size_t j = 1; j + 1 < n; ++j) {
                const double hl = times[j] - times[j - 1], hr = times[j + 1] - times[j];
                lower[j] = hl;
                diag[j] = 2.0 * (hl + hr);
                upper[j] = hr;
                rhs[j] = 6.0 * (slope(times[j], points[j][c], times[j + 1], points[j + 1][c]) -
                                slope(times[j - 1], points[j - 1][c], times[j], points[j][c]));
            }
            for (size_t j = 1; j < n; ++j) { // forward sweep
                const double f = lower[j] / diag[j - 1];
                diag[j] -= f * upper[j - 1];
                rhs[j] -= f * rhs[j - 1];
            }
            m[n - 1] = rhs[n - 1] / diag[n - 1];
            for (size_t j = n - 1; j-- > 0;)
                m[j] = (rhs[j] - upper[j] * m[j + 1]) / diag[j];
            const double a = points[i][c], b = points[i + 1][c];
            const double v = 1.0 - u;
            out[c] = v * a + u * b + h * h / 6.0 * ((v * v * v - v) * m[i] + (u * u * u - u) * m[i + 1]);
        }
        return out;
    }
    for (size_t c = 0; c < out.size(); ++c) {
        const double a = points[i][c], b = points[i + 1][c];
        if (k == Linear) {
            out[c] = a + u * (b - a);
        } else if (k == Quadratic) {
            const size_t j = i == 0 ? 0 : i - 1;
            out[c] = parabola(times[j], points[j][c], times[j + 1], points[j + 1][c], times[j + 2], points[j + 2][c], t);
        } else {
            const double ma = 0.5 * (slope(times[i - 1], points[i - 1][c], t0, a) + slope(t0, a, t1, b));
            const double mb = 0.5 * (slope(t0, a, t1, b) + slope(t1, b, times[i + 2], points[i + 2][c]));
            const double u2 = u * u, u3 = u2 * u;
            out[c] = (2 * u3 - 3 * u2 + 1) * a + (u3 - 2 * u2 + u) * h * ma + (-2 * u3 + 3 * u2) * b +
                     (u3 - u2) * h * mb;
        }
    }
    return out;
}
