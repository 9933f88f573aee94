// Object modifiers. Transforms are gathered in double precision and given to
// the object as one matrix record when a clipped_by, inverse or the closing
// brace needs them. Textures, interiors, photons and the object flags
// describe the rendering only: they are read and dropped.
#include <cmath>

#include "csg/csggroup.h"
#include "povray/povrayerror.h"
#include "povray/povrayparser.h"
#include "util/formatstring.h"

namespace {

// These words take a braced block or a single identifier, both of which skipIgnoredModifier()
// reads past.
bool isIgnoredBlock(const std::string& w)
{
    static const char* const words[] = {"texture", "pigment", "normal", "finish", "interior", "interior_texture",
                                        "material", "photons", "radiosity", "bounded_by", "media", "texture_list"};
    for (const char* word : words)
        if (w == word)
            return true;
    return false;
}

// Unlike the blocks above, these words stand alone or take one optional on/off value.
bool isFlag(const std::string& w)
{
    static const char* const words[] = {"sturm", "hollow", "no_shadow", "no_image", "no_reflection", "no_radiosity",
                                        "double_illuminate", "split_union", "cutaway_textures", "uv_mapping",
                                        "smooth", "open", "hierarchy", "global_lights"};
    for (const char* word : words)
        if (w == word)
            return true;
    return false;
}

} // namespace

// An identity adds no record, so an object without modifiers, or whose steps cancel out, keeps its
// transform list unchanged.
void PovrayParser::applyTransform(CsgObject& object, const PovrayTransform& t) const
{
    if (t.isIdentity())
        return;
    auto record = std::make_unique<CsgTransform>(TRANSFORM_MATRIX, Vec3());
    record->matrix = t.toMatrixPair();
    object.addTransform(std::move(record));
}

// Reads one step and composes it onto t. On false the word in front has not been consumed, so the
// caller can try it as something else.
bool PovrayParser::parseTransformStep(PovrayTransform& t)
{
    const PovrayToken& k = peek();
    if (k.kind != PovrayToken::Word)
        return false;
    if (k.text == "scale") {
        const PovrayToken at = rawNext();
        const PovrayValue v = parseExpression();
        std::vector<double> s = toVector(v, 3, at);
        for (double& c : s) {
            if (!std::isfinite(c))
                fail(at, "the scale is not a finite number");
            // A zero factor would flatten the solid and leave a matrix with no inverse. "scale
            // <2,0,1>" therefore acts as <2,1,1>, with a warning.
            if (c == 0.0) {
                warn(at, "scaling by 0 is taken as 1");
                c = 1.0;
            }
        }
        t.compose(PovrayTransform::scale(s[0], s[1], s[2]));
        return true;
    }
    if (k.text == "rotate" || k.text == "translate") {
        const PovrayToken at = rawNext();
        const std::vector<double> v = parseVector(3);
        t.compose(at.text == "rotate" ? PovrayTransform::rotation(v[0], v[1], v[2])
                                      : PovrayTransform::translation(v[0], v[1], v[2]));
        return true;
    }
    if (k.text == "matrix") {
        const PovrayToken at = rawNext();
        expectSymbol("<");
        const bool before = logic_;
        // Off while the values between the angle brackets are read, where ">" has to end the list;
        // the outer setting is put back afterwards.
        logic_ = false;
        double m[12];
        for (int i = 0; i < 12; ++i) {
            if (i > 0)
                expectSymbol(",");
            m[i] = parseFloat();
            if (!std::isfinite(m[i]))
                fail(at, "the matrix has a value that is not a finite number");
        }
        logic_ = before;
        expectSymbol(">");
        // fromRows() knows nothing of the source text, so its error is raised again with the place
        // of the matrix keyword.
        try {
            t.compose(PovrayTransform::fromRows(m));
        } catch (const std::runtime_error& e) {
            fail(at, e.what());
        }
        return true;
    }
    if (k.text == "transform") {
        const PovrayToken at = rawNext();
        if (!peek().isSymbol("{")) {
            const PovrayToken id = next();
            const std::shared_ptr<PovrayValue> v = symbols_.find(id.text);
            if (!v || v->kind != PovrayValue::Transform)
                fail(id, "transform identifier expected");
            t.compose(v->transform);
            return true;
        }
        rawNext();
        // The block gathers its own transform and joins t as a whole at the closing brace, so an
        // inverse inside cannot touch the steps already in t.
        PovrayTransform block;
        for (;;) {
            if (acceptSymbol("}"))
                break;
            if (acceptWord("inverse")) {
                // Inverts only what the block has gathered so far. "translate <1,0,0> inverse
                // scale 2" becomes a translation by <-1,0,0> followed by the scale.
                block = block.inverted();
                continue;
            }
            const PovrayToken& w = peek();
            if (w.kind == PovrayToken::Word) {
                const std::shared_ptr<PovrayValue> v = symbols_.find(w.text);
                if (v && v->kind == PovrayValue::Transform) {
                    rawNext();
                    block.compose(v->transform);
                    continue;
                }
            }
            if (!parseTransformStep(block))
                fail(w, "unexpected '" + w.text + "' in transform");
        }
        (void)at;
        t.compose(block);
        return true;
    }
    return false;
}

bool PovrayParser::skipIgnoredModifier()
{
    const PovrayToken& k = peek();
    if (k.kind != PovrayToken::Word)
        return false;
    if (isIgnoredBlock(k.text)) {
        rawNext();
        if (peek().isSymbol("{"))
            skipBlock();
        else
            next(); // an identifier, as in "texture T" of old scenes
        return true;
    }
    if (isFlag(k.text)) {
        rawNext();
        // The value is optional, so this look runs no directive and does not leave the file. A
        // token that is not a value stays for the next modifier.
        const PovrayToken& b = peek(false);
        if (b.kind == PovrayToken::Number || b.isWord("on") || b.isWord("off") || b.isWord("true") ||
            b.isWord("false") || b.isWord("yes") || b.isWord("no"))
            parseFloat();
        return true;
    }
    if (k.text == "inside_vector") {
        rawNext();
        parseVector(3);
        return true;
    }
    return false;
}

// Handles one modifier of the object. Transforms and inverse only collect in 'state', while
// clipped_by changes the object at once. False means the word is unknown here and is still unread.
bool PovrayParser::parseModifier(std::unique_ptr<CsgObject>& object, ModifierState& state)
{
    if (parseTransformStep(state.pending))
        return true;
    const PovrayToken& k = peek();
    if (k.isWord("inverse")) {
        rawNext();
        // Two inverses cancel. A flag is enough, whatever transforms stand around it, because the
        // complement of a moved solid is the moved complement.
        state.inverse = !state.inverse;
        return true;
    }
    if (k.isWord("clipped_by")) {
        const PovrayToken at = rawNext();
        expectSymbol("{");
        auto clip = std::make_unique<CsgGroup>(nullptr, CsgObject::CSG_INTERSECTION);
        bool any = false;
        while (!acceptSymbol("}")) {
            if (acceptWord("bounded_by"))
                continue; // clipped by its own bounds: nothing to cut
            if (peek().kind != PovrayToken::Word || !isShapeKeyword(peek().text))
                fail(peek(), "shape expected in clipped_by");
            std::unique_ptr<CsgObject> c = parseShape();
            if (c) {
                clip->addObject(std::move(c));
                any = true;
            }
        }
        // If the object or all the clipping shapes gave no geometry, nothing is cut and the
        // pending state carries on to the next modifier.
        if (any && object) {
            // Modifiers written before clipped_by belong to the object alone, so they are applied
            // before the cut is built. In "translate x clipped_by { ... } scale 2" the translation
            // moves only the object, while the scale is applied later to the cut, clipping shapes
            // included.
            finishModifiers(object, state);
            auto cut = std::make_unique<CsgGroup>(nullptr, CsgObject::CSG_INTERSECTION);
            cut->addObject(std::move(object));
            cut->addObject(std::move(clip));
            object = std::move(cut);
        }
        (void)at;
        return true;
    }
    return skipIgnoredModifier();
}

// Applies the gathered state and clears it, so that what follows a clipped_by starts afresh. A
// null object just has its state dropped.
void PovrayParser::finishModifiers(std::unique_ptr<CsgObject>& object, ModifierState& state)
{
    if (!object) {
        state = ModifierState();
        return;
    }
    if (state.inverse) {
        auto inverse = std::make_unique<CsgGroup>(nullptr, CsgObject::CSG_INVERSE);
        inverse->addObject(std::move(object));
        object = std::move(inverse);
        // The complement of a bounded solid reaches to infinity, so run() has to clip the scene to
        // the support box.
        unbounded_ = true;
    }
    applyTransform(*object, state.pending);
    state = ModifierState();
}

// Expects the opening brace to be read already and consumes the closing one. Whatever is still
// pending there is applied last; 'keyword' serves only for the messages.
void PovrayParser::parseModifiers(std::unique_ptr<CsgObject>& object, const PovrayToken& keyword)
{
    ModifierState state;
    while (!acceptSymbol("}")) {
        const PovrayToken& t = peek();
        if (t.kind == PovrayToken::End)
            fail(keyword, "'{' of " + keyword.text + " is not closed by '}'");
        if (!parseModifier(object, state))
            fail(t, formatString("unexpected '%s' in %s", t.text.c_str(), keyword.text.c_str()));
    }
    finishModifiers(object, state);
}
