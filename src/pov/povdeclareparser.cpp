/*
 * Reads a name, "=" and a value, then binds the name in the shared context. The value is tried as
 * a real, then as a vector, then as a statement through registry, and the first that matches
 * decides its kind. Text that fits none raises an error.
 */
#include "pov/povdeclareparser.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "csg/csgnull.h"
#include "pov/povcontext.h"
#include "pov/povscanner.h"

CsgObject* PovDeclareParser::parse(PovContext& context, CsgObjectParser* registry, CsgObject* parent,
                                   PovScanner& scanner, int32_t)
{
    if (registry == nullptr)
        return nullptr;
    std::string name;
    if (!scanner.readIdentifier(name))
        throw std::runtime_error("parsing #declare, expected identifier");
    scanner.consume();
    if (!scanner.matchText("=", true))
        throw std::runtime_error("parsing #declare, expected '='");

    PovValue value;
    double real = 0.0;
    std::vector<float> vector;
    if (scanner.readReal(context, real)) {
        value = PovValue::ofReal(real);
    } else if (scanner.readVector(context, vector)) {
        value = PovValue::ofVector(std::move(vector));
    } else if (CsgObject* object = registry->parse(context, registry, nullptr, scanner, CSG_NONE)) {
        // No parent: the object outlives the group the declaration stands in.
        context.adoptDeclared(std::unique_ptr<CsgObject>(object));
        value = PovValue::ofObject(object);
    } else {
        throw std::runtime_error("parsing #declare, unable to discern value type");
    }
    // Bound only after the value is read, so a value that looks up the same name finds its earlier
    // definition.
    context.define(name, value);
    // Null would tell the caller that nothing matched and end the enclosing group's loop.
    return new CsgNull(parent);
}
