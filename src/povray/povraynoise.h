#pragma once

// A smooth noise of this reader's own, standing in for POV-Ray's
// (undocumented) one where a scene's geometry asks for a noise value.
namespace povraynoise {

// Gradient noise at p, between about -1 and 1, 0 on every lattice point.
double noise(const double p[3]);
// Sum over the octaves of omega^i noise(lambda^i p), three decorrelated
// components.
void vturbulence(double lambda, double omega, int octaves, const double p[3], double out[3]);

} // namespace povraynoise
