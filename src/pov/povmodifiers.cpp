/*
 * Reads what may follow the arguments or children inside a statement's braces: transformations,
 * which are kept, and attribute blocks, which are passed over. readModifiers loops, trying
 * readTransformation first and then the attribute words, and leaves whatever ends the list,
 * normally the statement's "}", for its caller to check. A transformation moves the caller's
 * scanner only once it is complete.
 */
#include "pov/povmodifiers.h"

#include <stdexcept>

#include "csg/csgtransform.h"
#include "pov/povscanner.h"

namespace {

struct TransformKeyword {
    const char* word;
    int32_t type;
};

constexpr TransformKeyword TRANSFORM_KEYWORDS[] = {
    {"scale", TRANSFORM_SCALE},
    {"rotate", TRANSFORM_ROTATE_DEGREES},
    {"translate", TRANSFORM_TRANSLATE},
    {"matrix", TRANSFORM_MATRIX},
};

constexpr const char* ATTRIBUTE_KEYWORDS[] = {"finish", "material", "texture"};

} // namespace

CsgTransform* readTransformation(PovContext& context, PovScanner& scanner)
{
    PovScanner trial = scanner;
    int32_t type = TRANSFORM_NONE;
    for (const TransformKeyword& keyword : TRANSFORM_KEYWORDS) {
        if (trial.matchKeyword(keyword.word)) {
            type = keyword.type;
            break;
        }
    }
    if (type == TRANSFORM_NONE)
        return nullptr;
    std::vector<float> vector;
    if (!trial.readVector(context, vector))
        return nullptr;
    if (type == TRANSFORM_MATRIX)
        throw std::runtime_error("The 'matrix' keyword is not yet supported in transformations.");
    auto transform = std::make_unique<CsgTransform>(type, vector);
    // Committed after the constructor, which throws for a scale by zero, so an error leaves the
    // caller's scanner before the keyword.
    scanner = trial;
    return transform.release();
}

void readModifiers(PovContext& context, PovScanner& scanner,
                   std::vector<std::unique_ptr<CsgTransform>>& transforms)
{
    for (;;) {
        if (CsgTransform* transform = readTransformation(context, scanner)) {
            transforms.emplace_back(transform);
            continue;
        }
        scanner.consume();
        bool attribute = false;
        for (const char* word : ATTRIBUTE_KEYWORDS) {
            if (scanner.matchKeyword(word)) {
                attribute = true;
                break;
            }
        }
        if (!attribute)
            return;
        // matchText does not skip white space itself, so "finish {" needs this step.
        scanner.consume();
        if (!scanner.matchText("{", true))
            throw std::runtime_error("expected { to follow 'finish', 'material' or 'texture'");
        // The opening brace is already read, which is the depth of one that skipBlock starts from.
        scanner.skipBlock();
    }
}
