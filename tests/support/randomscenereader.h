#pragma once

// Reading a random scene back from its text: the subset of the scene
// language the generator writes (support/randomscene.h), so that a scene
// that once went wrong can be kept, shrunk by hand, as text and still be
// judged against its own expression. Lengths are read in the unit the scene
// was written in, so that the expression's faces are made at unit size as
// the generator makes them. Anything else the generator does not write is
// refused.

#include <cctype>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/randomscene.h"

namespace randomscene {

namespace detail {

class SceneReader {
public:
    SceneReader(const std::string& text, double unit) : text(text), unit(unit) {}

    Scene read()
    {
        Scene scene;
        scene.text = text;
        scene.unit = unit;
        for (std::string word = next(); !word.empty(); word = next()) {
            if (word == "#declare") {
                const std::string name = next();
                expect("=");
                NodePtr n = object(next());
                n->name = name;
                names[name] = n;
                scene.declared.push_back(n);
            } else {
                scene.top.push_back(object(word));
            }
        }
        Bounds bounds;
        for (const NodePtr& n : scene.top)
            addBounds(*n, Affine(), unit, bounds);
        const Vec3 lo = bounds.min, hi = bounds.max;
        const Vec3 pad = (hi - lo) * 0.05f;
        scene.bounds = Bounds(lo - pad, hi + pad);
        return scene;
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw std::runtime_error("random scene text: " + what + " at offset " + std::to_string(at));
    }

    // The next word, number or sign; "" at the end.
    std::string next()
    {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        if (at == text.size())
            return "";
        const size_t start = at;
        const char c = text[at];
        if (c == '{' || c == '}' || c == '<' || c == '>' || c == ',' || c == '=') {
            ++at;
        } else {
            while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at])) &&
                   std::string("{}<>,=").find(text[at]) == std::string::npos)
                ++at;
        }
        return text.substr(start, at - start);
    }

    void expect(const std::string& word)
    {
        if (next() != word)
            fail("\"" + word + "\" expected");
    }

    double number()
    {
        const std::string word = next();
        size_t used = 0;
        double v = 0;
        try {
            v = std::stod(word, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (word.empty() || used != word.size())
            fail("a number expected");
        return v;
    }

    Point vector(double scale = 1.0)
    {
        expect("<");
        Point p;
        p.x = number() / scale;
        expect(",");
        p.y = number() / scale;
        expect(",");
        p.z = number() / scale;
        expect(">");
        return p;
    }

    NodePtr object(const std::string& word)
    {
        static const std::map<std::string, Primitive> primitives = {
            {"box", Primitive::Box},       {"pyramid", Primitive::Pyramid},   {"wedge", Primitive::Wedge},
            {"sphere", Primitive::Sphere}, {"cylinder", Primitive::Cylinder}, {"cone", Primitive::Cone},
        };
        static const std::map<std::string, Operation> operations = {
            {"union", Operation::Union},
            {"merge", Operation::Merge},
            {"intersection", Operation::Intersection},
            {"difference", Operation::Difference},
            {"inverse", Operation::Inverse},
        };
        expect("{");
        auto n = std::make_shared<Node>();
        std::string rest;
        if (const auto p = primitives.find(word); p != primitives.end()) {
            n->kind = Node::Solid;
            n->primitive = p->second;
            solid(*n);
            rest = next();
        } else if (const auto o = operations.find(word); o != operations.end()) {
            n->kind = Node::Group;
            n->operation = o->second;
            rest = children(*n);
        } else if (word == "object") {
            const std::string inside = next();
            if (const auto known = names.find(inside); known != names.end()) {
                n->kind = Node::Reference;
                n->target = known->second;
                rest = next();
            } else {
                // An object wrapping one written out: the union of that one.
                n->kind = Node::Group;
                n->operation = Operation::Union;
                n->children.push_back(object(inside));
                rest = next();
            }
        } else {
            fail("\"" + word + "\" is no object of a random scene");
        }
        for (; rest != "}"; rest = next()) {
            Transform t{Transform::Translate, {}};
            if (rest == "scale")
                t.kind = Transform::Scale;
            else if (rest == "rotate")
                t.kind = Transform::Rotate;
            else if (rest != "translate")
                fail("a transformation or \"}\" expected");
            t.v = vector(t.kind == Transform::Translate ? unit : 1.0);
            n->transforms.push_back(t);
        }
        for (const Transform& t : n->transforms)
            n->toParent = n->toParent.then(affineOf(t));
        n->fromParent = n->toParent.inverted();
        return n;
    }

    void solid(Node& n)
    {
        n.a = vector(unit);
        expect(",");
        switch (n.primitive) {
        case Primitive::Box:
        case Primitive::Pyramid:
        case Primitive::Wedge: n.b = vector(unit); break;
        case Primitive::Sphere:
            n.r1 = number() / unit;
            n.resolution = static_cast<int>(number());
            break;
        case Primitive::Cylinder:
            n.b = vector(unit);
            expect(",");
            n.r1 = number() / unit;
            n.resolution = static_cast<int>(number());
            break;
        case Primitive::Cone:
            n.r1 = number() / unit;
            expect(",");
            n.b = vector(unit);
            expect(",");
            n.r2 = number() / unit;
            n.resolution = static_cast<int>(number());
            break;
        }
        // The reference's faces of a cylinder or cone stand along +y.
        if ((n.primitive == Primitive::Cylinder || n.primitive == Primitive::Cone) &&
            (n.a.x != n.b.x || n.a.z != n.b.z || !(n.b.y > n.a.y)))
            fail("a cylinder or cone not along +y");
        setPlanes(n);
    }

    // The children of a group, up to its first transformation or its end,
    // which is handed back.
    std::string children(Node& n)
    {
        for (;;) {
            const std::string word = next();
            if (word == "}" || word == "scale" || word == "rotate" || word == "translate" || word.empty()) {
                if (n.children.empty() || (n.operation == Operation::Inverse && n.children.size() != 1))
                    fail("a group with the wrong number of children");
                return word;
            }
            n.children.push_back(object(word));
        }
    }

    const std::string& text;
    double unit;
    size_t at = 0;
    std::map<std::string, NodePtr> names;
};

} // namespace detail

// The scene written in text in the given unit, with the expression to judge
// it by; throws for text the generator would not write.
inline Scene readScene(const std::string& text, double unit = 1.0)
{
    return detail::SceneReader(text, unit).read();
}

} // namespace randomscene
