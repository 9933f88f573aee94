/*
 * Builds a CsgGroup and fills it with statements parsed through registry, which may lead back here
 * for nested groups. "object" takes a separate path: one statement, or else a name looked up in
 * the context.
 */
#include "pov/povgroupparser.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "csg/csggroup.h"
#include "csg/csgref.h"
#include "pov/povcontext.h"
#include "pov/povscanner.h"
#include "util/formatstring.h"

CsgObject* PovGroupParser::parse(PovContext& context, CsgObjectParser* registry, CsgObject* parent,
                                 PovScanner& scanner, int32_t type)
{
    if (type == CSG_NONE || registry == nullptr)
        return nullptr;
    auto group = std::make_unique<CsgGroup>(parent, type);

    if (type != CSG_OBJECT) {
        while (CsgObject* parsed = registry->parse(context, registry, group.get(), scanner, CSG_NONE)) {
            std::unique_ptr<CsgObject> child(parsed);
            // A scene setting is deleted with child at the end of this pass, but the loop goes on;
            // only a null result ends it.
            if (!child->isSceneSetting())
                group->addObject(std::move(child));
        }
        return group.release();
    }

    // A statement is tried before a name, so text that parses as a statement is never looked up as
    // a symbol.
    if (CsgObject* child = registry->parse(context, registry, group.get(), scanner, CSG_NONE)) {
        group->addObject(child);
        return group.release();
    }
    std::string name;
    if (!scanner.readIdentifier(name))
        throw std::runtime_error("unable to parse 'object {' reference or subobject");
    const PovValue value = context.lookup(name);
    if (value.kind == VALUE_UNDEFINED)
        throw std::runtime_error(
            formatString("parsing 'object {': undefined symbol <%s> found", name.c_str()));
    if (value.kind != VALUE_OBJECT)
        throw std::runtime_error(formatString(
            "parsing 'object {': symbol <%s> does not refer to an object", name.c_str()));
    // The group owns the CsgRef, not the object it points to, so several references can share one
    // declared object.
    group->addObject(std::make_unique<CsgRef>(group.get(), value.object));
    return group.release();
}
