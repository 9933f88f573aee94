#pragma once

#include <memory>
#include <vector>

class CsgTransform;
class PovContext;
class PovScanner;

// One "scale", "rotate" or "translate" with its vector, or null (the scanner
// then has not moved). Throws for "matrix" followed by a vector and for a
// scale by zero.
CsgTransform* readTransformation(PovContext& context, PovScanner& scanner);

// Transformations and "finish", "material" or "texture" blocks (skipped), in
// any order, until something else follows; the transformations are appended
// to `transforms` in the order written.
void readModifiers(PovContext& context, PovScanner& scanner,
                   std::vector<std::unique_ptr<CsgTransform>>& transforms);
