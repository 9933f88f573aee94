#pragma once

// Random CSG scenes with a reference to judge a conversion by.
//
// generateScene draws a scene from all six solid primitives, the operations
// union, merge, intersection, difference and inverse, declared objects placed
// again by reference, rotations, mirrors (negative scale factors) and
// translations, and prints it in the scene language in a chosen unit. Beside
// the text it keeps the expression itself: contains() evaluates it at a point
// on the primitives' own faces (each primitive is convex, so a point is inside
// when it lies behind every face plane), with the transforms worked out here
// in double precision. None of it goes through tree construction or merging,
// so it can judge their output.
//
// A point closer to a primitive's surface than rounding can account for is
// ambiguous; margin() gives a lower bound on its distance to every
// primitive's surface so that a caller can skip such points.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "face/facelist.h"
#include "face/primitivefaces.h"
#include "math/bounds.h"
#include "math/vec3.h"

namespace randomscene {

struct Point {
    double x = 0, y = 0, z = 0;
};

inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Point operator*(Point a, double s) { return {a.x * s, a.y * s, a.z * s}; }

// p -> p * linear + offset, row vectors as the scene language composes them.
struct Affine {
    std::array<std::array<double, 3>, 3> linear{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Point offset;

    Point apply(Point p) const
    {
        const double v[3] = {p.x, p.y, p.z};
        double r[3];
        for (int c = 0; c < 3; ++c)
            r[c] = v[0] * linear[0][c] + v[1] * linear[1][c] + v[2] * linear[2][c];
        return {r[0] + offset.x, r[1] + offset.y, r[2] + offset.z};
    }

    // This, then next.
    Affine then(const Affine& next) const
    {
        Affine out;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                out.linear[r][c] = linear[r][0] * next.linear[0][c] + linear[r][1] * next.linear[1][c] +
                                   linear[r][2] * next.linear[2][c];
        out.offset = next.apply(offset);
        return out;
    }

    Affine inverted() const
    {
        const auto& m = linear;
        const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        Affine out;
        out.linear[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
        out.linear[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
        out.linear[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
        out.linear[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
        out.linear[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
        out.linear[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
        out.linear[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
        out.linear[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
        out.linear[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
        const Point o = out.apply(offset);
        out.offset = {-o.x, -o.y, -o.z};
        return out;
    }

    // An upper bound on how much the map can stretch a length.
    double stretchBound() const
    {
        double s = 0;
        for (const auto& row : linear)
            for (double v : row)
                s += v * v;
        return std::sqrt(s);
    }
};

enum class Primitive { Box, Pyramid, Wedge, Sphere, Cylinder, Cone };
enum class Operation { Union, Merge, Intersection, Difference, Inverse };

// One transformation as written: "scale", "rotate" (degrees) or "translate".
struct Transform {
    enum Kind { Scale, Rotate, Translate } kind;
    Point v;
};

struct Node;
using NodePtr = std::shared_ptr<Node>;

struct Node {
    enum Kind { Solid, Group, Reference } kind = Solid;

    // Solid: its parameters as written at unit 1.
    Primitive primitive = Primitive::Box;
    Point a, b;             // box corners; sphere centre (a); cylinder and cone base (a) and cap (b)
    double r1 = 0, r2 = 0;  // sphere, cylinder radius (r1); cone base and cap radii
    int resolution = 8;     // sphere resolution; cylinder and cone segments
    std::vector<std::array<double, 4>> planes; // its faces' planes in its own frame

    // Group: operation and children; Reference: the declared node and its name.
    Operation operation = Operation::Union;
    std::vector<NodePtr> children;
    NodePtr target;
    std::string name;

    std::vector<Transform> transforms;
    Affine toParent; // composite of transforms
    Affine fromParent;
};

struct Options {
    int maxDepth = 3;         // group levels below the scene
    int maxChildren = 3;      // children of a group
    int topLevelObjects = 2;  // objects directly in the scene
    bool inverse = true;      // use the inverse operation
    bool declarations = true; // declare objects and place them again
    double unit = 1.0;        // every length is written multiplied by this
    bool unitAsScale = false; // or: lengths as at unit 1, each object of the scene scaled by the unit
    double rowStep = 0.0;     // top-level object i moved by i * rowStep along x: a row of neighbours
};

class Scene {
public:
    std::string text;   // the scene, in the chosen unit
    double unit = 1.0;
    Bounds bounds;      // encloses every primitive, in the chosen unit

    // Whether a point (in the chosen unit) is in the solid.
    bool contains(Point p) const
    {
        const Point q = p * (1.0 / unit);
        for (const NodePtr& n : top)
            if (containsIn(*n, q))
                return true;
        return false;
    }

    // Whether the solid reaches infinitely far (it holds every far point).
    bool unbounded() const
    {
        for (const NodePtr& n : top)
            if (holdsInfinity(*n))
                return true;
        return false;
    }

    // A lower bound on the distance from p to every primitive's surface.
    double margin(Point p) const
    {
        double m = INFINITY;
        for (const NodePtr& n : top)
            m = std::min(m, marginIn(*n, p * (1.0 / unit), 1.0));
        return m * unit;
    }

    // A point on a random primitive's surface and that face's outward normal,
    // both in the chosen unit (the normal is only roughly that direction
    // under non-uniform scales).
    template <class Rng>
    std::pair<Point, Point> surfacePoint(Rng& rng) const
    {
        std::vector<std::pair<const Node*, Affine>> solids;
        for (const NodePtr& n : top)
            collectSolids(*n, Affine(), solids);
        std::uniform_int_distribution<size_t> pick(0, solids.size() - 1);
        const auto& [node, toWorld] = solids[pick(rng)];
        // A random direction from the solid's centre meets its surface once.
        const Point centre = solidCentre(*node);
        std::normal_distribution<double> gauss;
        Point dir{gauss(rng), gauss(rng), gauss(rng)};
        double t = INFINITY;
        size_t hit = 0;
        for (size_t i = 0; i < node->planes.size(); ++i) {
            const auto& pl = node->planes[i];
            const double along = pl[0] * dir.x + pl[1] * dir.y + pl[2] * dir.z;
            if (along <= 0)
                continue;
            const double s = -(pl[0] * centre.x + pl[1] * centre.y + pl[2] * centre.z + pl[3]) / along;
            if (s < t) {
                t = s;
                hit = i;
            }
        }
        const Point local = centre + dir * t;
        const auto& pl = node->planes[hit];
        const Point world = toWorld.apply(solidToNode(*node, local));
        const Point tip = toWorld.apply(solidToNode(*node, local + Point{pl[0], pl[1], pl[2]}));
        Point normal = tip - world;
        const double len = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
        return {world * unit, normal * (1.0 / len)};
    }

    std::vector<NodePtr> top;      // the scene's objects, in order
    std::vector<NodePtr> declared; // declared objects, in order

private:
    static Point solidCentre(const Node& n)
    {
        switch (n.primitive) {
        case Primitive::Sphere: return {};
        case Primitive::Cylinder:
        case Primitive::Cone: return {0, (n.b.y - n.a.y) * 0.3, 0};
        case Primitive::Pyramid: return (n.a + n.b) * 0.5 - Point{0, (n.b.y - n.a.y) * 0.25, 0};
        default: return (n.a + n.b) * 0.5;
        }
    }

    // From the frame its faces are made in to the frame its transforms act on.
    static Point solidToNode(const Node& n, Point p)
    {
        switch (n.primitive) {
        case Primitive::Sphere:
        case Primitive::Cylinder:
        case Primitive::Cone: return p + n.a;
        default: return p;
        }
    }

    static bool insideSolid(const Node& n, Point p, double* margin)
    {
        Point q = p;
        if (n.primitive == Primitive::Sphere || n.primitive == Primitive::Cylinder ||
            n.primitive == Primitive::Cone)
            q = p - n.a;
        double worst = -INFINITY;
        for (const auto& pl : n.planes)
            worst = std::max(worst, pl[0] * q.x + pl[1] * q.y + pl[2] * q.z + pl[3]);
        if (margin)
            *margin = std::fabs(worst);
        return worst < 0;
    }

    static bool containsIn(const Node& n, Point parentPoint)
    {
        const Point p = n.fromParent.apply(parentPoint);
        switch (n.kind) {
        case Node::Solid: return insideSolid(n, p, nullptr);
        case Node::Reference: return containsIn(*n.target, p);
        case Node::Group: break;
        }
        switch (n.operation) {
        case Operation::Union:
        case Operation::Merge:
            return std::any_of(n.children.begin(), n.children.end(),
                               [&](const NodePtr& c) { return containsIn(*c, p); });
        case Operation::Intersection:
            return std::all_of(n.children.begin(), n.children.end(),
                               [&](const NodePtr& c) { return containsIn(*c, p); });
        case Operation::Difference:
            return containsIn(*n.children[0], p) &&
                   std::none_of(n.children.begin() + 1, n.children.end(),
                                [&](const NodePtr& c) { return containsIn(*c, p); });
        case Operation::Inverse: return !containsIn(*n.children[0], p);
        }
        return false;
    }

    static bool holdsInfinity(const Node& n)
    {
        switch (n.kind) {
        case Node::Solid: return false;
        case Node::Reference: return holdsInfinity(*n.target);
        case Node::Group: break;
        }
        switch (n.operation) {
        case Operation::Union:
        case Operation::Merge: return std::any_of(n.children.begin(), n.children.end(), [](const NodePtr& c) { return holdsInfinity(*c); });
        case Operation::Intersection: return std::all_of(n.children.begin(), n.children.end(), [](const NodePtr& c) { return holdsInfinity(*c); });
        case Operation::Difference:
            return holdsInfinity(*n.children[0]) &&
                   std::none_of(n.children.begin() + 1, n.children.end(), [](const NodePtr& c) { return holdsInfinity(*c); });
        case Operation::Inverse: return !holdsInfinity(*n.children[0]);
        }
        return false;
    }

    // `shrink` bounds how much distances in this node's parent frame are
    // smaller than in the world: a world distance is at least local / shrink.
    static double marginIn(const Node& n, Point parentPoint, double shrink)
    {
        const Point p = n.fromParent.apply(parentPoint);
        const double s = shrink * n.fromParent.stretchBound();
        if (n.kind == Node::Solid) {
            double m = 0;
            insideSolid(n, p, &m);
            return m / s;
        }
        if (n.kind == Node::Reference)
            return marginIn(*n.target, p, s);
        double m = INFINITY;
        for (const NodePtr& c : n.children)
            m = std::min(m, marginIn(*c, p, s));
        return m;
    }

    static void collectSolids(const Node& n, const Affine& above,
                              std::vector<std::pair<const Node*, Affine>>& out)
    {
        const Affine toWorld = n.toParent.then(above);
        if (n.kind == Node::Solid)
            out.emplace_back(&n, toWorld);
        else if (n.kind == Node::Reference)
            collectSolids(*n.target, toWorld, out);
        else
            for (const NodePtr& c : n.children)
                collectSolids(*c, toWorld, out);
    }
};

namespace detail {

inline Affine affineOf(const Transform& t)
{
    Affine a;
    switch (t.kind) {
    case Transform::Scale:
        a.linear = {{{t.v.x, 0, 0}, {0, t.v.y, 0}, {0, 0, t.v.z}}};
        break;
    case Transform::Translate: a.offset = t.v; break;
    case Transform::Rotate: {
        // About x, then y, then z, each by the angle as the scene reader
        // converts it (degrees to radians in single precision).
        const float toRadians = 0.017453292f;
        const double angles[3] = {static_cast<float>(t.v.x) * toRadians, static_cast<float>(t.v.y) * toRadians,
                                  static_cast<float>(t.v.z) * toRadians};
        for (int axis = 0; axis < 3; ++axis) {
            if (angles[axis] == 0)
                continue;
            const double c = std::cos(angles[axis]), s = std::sin(angles[axis]);
            Affine r;
            if (axis == 0)
                r.linear = {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
            else if (axis == 1)
                r.linear = {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
            else
                r.linear = {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
            a = a.then(r);
        }
        break;
    }
    }
    return a;
}

inline void setPlanes(Node& n)
{
    FaceList faces;
    const Bounds box(Vec3(static_cast<float>(n.a.x), static_cast<float>(n.a.y), static_cast<float>(n.a.z)),
                     Vec3(static_cast<float>(n.b.x), static_cast<float>(n.b.y), static_cast<float>(n.b.z)));
    switch (n.primitive) {
    case Primitive::Box: faces = boxFaces(box, 0); break;
    case Primitive::Pyramid: faces = pyramidFaces(box, 0); break;
    case Primitive::Wedge: faces = wedgeFaces(box, 0); break;
    case Primitive::Sphere: {
        FaceListImpl list;
        sphereFaces(0, list, n.r1, n.resolution, n.resolution, true);
        for (const Face& f : list)
            n.planes.push_back({f->plane().a, f->plane().b, f->plane().c, f->plane().d});
        return;
    }
    case Primitive::Cylinder:
    case Primitive::Cone:
        faces = cylinderFaces(0, n.r1, n.primitive == Primitive::Cone ? n.r2 : n.r1, n.resolution, 0.0,
                              n.b.y - n.a.y, true);
        break;
    }
    for (const Face& f : *faces)
        n.planes.push_back({f->plane().a, f->plane().b, f->plane().c, f->plane().d});
}

// Adds the corners of the node's primitives' boxes, carried to the world and
// written in the unit, to bounds.
inline void addBounds(const Node& n, const Affine& above, double unit, Bounds& bounds)
{
    const Affine toWorld = n.toParent.then(above);
    if (n.kind == Node::Reference) {
        addBounds(*n.target, toWorld, unit, bounds);
        return;
    }
    if (n.kind == Node::Group) {
        for (const NodePtr& c : n.children)
            addBounds(*c, toWorld, unit, bounds);
        return;
    }
    Point lo = n.a, hi = n.b;
    if (n.primitive == Primitive::Sphere) {
        lo = n.a - Point{n.r1, n.r1, n.r1};
        hi = n.a + Point{n.r1, n.r1, n.r1};
    } else if (n.primitive == Primitive::Cylinder || n.primitive == Primitive::Cone) {
        const double r = std::max(n.r1, n.r2);
        lo = n.a - Point{r, 0, r};
        hi = n.b + Point{r, 0, r};
    }
    for (int corner = 0; corner < 8; ++corner) {
        const Point p{(corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z};
        const Point w = toWorld.apply(p) * unit;
        bounds.add(Vec3(static_cast<float>(w.x), static_cast<float>(w.y), static_cast<float>(w.z)));
    }
}

// Numbers as written: lengths in the chosen unit, to float precision.
inline std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(static_cast<float>(v)));
    return text;
}

inline std::string vector(Point p, double unit)
{
    return "<" + number(p.x * unit) + ", " + number(p.y * unit) + ", " + number(p.z * unit) + ">";
}

template <class Rng>
class Generator {
public:
    Generator(Rng& rng, const Options& options) : rng(rng), options(options) {}

    Scene generate()
    {
        Scene scene;
        scene.unit = options.unit;
        if (options.declarations) {
            const int count = pick(0, 2);
            for (int i = 0; i < count; ++i) {
                NodePtr d = object(1);
                d->name = "Part" + std::to_string(i);
                scene.declared.push_back(d);
                declared.push_back(d);
                scene.text += "#declare " + d->name + " = " + print(*d) + "\n";
            }
        }
        for (int i = 0; i < options.topLevelObjects; ++i) {
            NodePtr n = object(0);
            if (options.rowStep != 0.0) {
                const Transform t{Transform::Translate,
                                  {options.rowStep * (i - 0.5 * options.topLevelObjects), 0, 0}};
                n->transforms.push_back(t);
                n->toParent = n->toParent.then(affineOf(t));
                n->fromParent = n->toParent.inverted();
            }
            scene.top.push_back(n);
            if (options.unitAsScale)
                scene.text += "object { " + print(*n) + " scale " + vector({1, 1, 1}, options.unit) + " }\n";
            else
                scene.text += print(*n) + "\n";
        }
        for (const NodePtr& n : scene.top)
            addBounds(*n, Affine(), options.unit, scene.bounds);
        // Bounds of the solids as written (in the chosen unit), a little grown.
        const Vec3 lo = scene.bounds.min, hi = scene.bounds.max;
        const Vec3 pad = (hi - lo) * 0.05f;
        scene.bounds = Bounds(lo - pad, hi + pad);
        return scene;
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
    Point point(double extent) { return {real(-extent, extent), real(-extent, extent), real(-extent, extent)}; }

    void addTransforms(Node& n)
    {
        const int count = pick(0, 2);
        for (int i = 0; i < count; ++i) {
            Transform t{Transform::Translate, {}};
            switch (pick(0, 2)) {
            case 0: {
                t.kind = Transform::Scale;
                const auto factor = [&] { return (pick(0, 4) == 0 ? -1.0 : 1.0) * real(0.6, 1.6); };
                t.v = {factor(), factor(), factor()};
                break;
            }
            case 1:
                t.kind = Transform::Rotate;
                t.v = {real(-180, 180), real(-180, 180), real(-180, 180)};
                break;
            default:
                t.v = point(0.8);
                t.v.x = std::copysign(std::max(std::fabs(t.v.x), 0.1), t.v.x);
                break;
            }
            n.transforms.push_back(t);
        }
        for (const Transform& t : n.transforms)
            n.toParent = n.toParent.then(affineOf(t));
        n.fromParent = n.toParent.inverted();
    }

    NodePtr solid()
    {
        auto n = std::make_shared<Node>();
        n->kind = Node::Solid;
        n->primitive = static_cast<Primitive>(pick(0, 5));
        switch (n->primitive) {
        case Primitive::Box:
        case Primitive::Pyramid:
        case Primitive::Wedge: {
            const Point c = point(0.8);
            const Point half{real(0.2, 0.9), real(0.2, 0.9), real(0.2, 0.9)};
            n->a = c - half;
            n->b = c + half;
            break;
        }
        case Primitive::Sphere:
            n->a = point(0.8);
            n->r1 = real(0.3, 1.0);
            n->resolution = pick(5, 9);
            break;
        case Primitive::Cylinder:
        case Primitive::Cone: {
            // Along +y: any other direction comes from the rotations.
            n->a = point(0.8);
            n->b = n->a + Point{0, real(0.4, 1.6), 0};
            n->r1 = real(0.2, 0.8);
            n->r2 = n->primitive == Primitive::Cone && pick(0, 1) == 0 ? 0.0 : real(0.1, 0.8);
            n->resolution = pick(5, 10);
            break;
        }
        }
        setPlanes(*n);
        addTransforms(*n);
        return n;
    }

    NodePtr object(int depth)
    {
        const int choice = pick(0, 9);
        if (!declared.empty() && choice == 0) {
            auto n = std::make_shared<Node>();
            n->kind = Node::Reference;
            n->target = declared[static_cast<size_t>(pick(0, static_cast<int>(declared.size()) - 1))];
            addTransforms(*n);
            return n;
        }
        if (depth >= options.maxDepth || choice < 4)
            return solid();
        auto n = std::make_shared<Node>();
        n->kind = Node::Group;
        const int ops = options.inverse ? 5 : 4;
        n->operation = static_cast<Operation>(pick(0, ops - 1));
        const int count = n->operation == Operation::Inverse ? 1 : pick(2, options.maxChildren);
        for (int i = 0; i < count; ++i)
            n->children.push_back(object(depth + 1));
        addTransforms(*n);
        return n;
    }

    std::string print(const Node& n) const
    {
        const double u = options.unitAsScale ? 1.0 : options.unit;
        std::string s;
        switch (n.kind) {
        case Node::Reference: s = "object { " + n.target->name; break;
        case Node::Group: {
            static const char* words[] = {"union", "merge", "intersection", "difference", "inverse"};
            s = std::string(words[static_cast<int>(n.operation)]) + " {";
            for (const NodePtr& c : n.children)
                s += " " + print(*c);
            break;
        }
        case Node::Solid:
            switch (n.primitive) {
            case Primitive::Box: s = "box { " + vector(n.a, u) + ", " + vector(n.b, u); break;
            case Primitive::Pyramid: s = "pyramid { " + vector(n.a, u) + ", " + vector(n.b, u); break;
            case Primitive::Wedge: s = "wedge { " + vector(n.a, u) + ", " + vector(n.b, u); break;
            case Primitive::Sphere:
                s = "sphere { " + vector(n.a, u) + ", " + number(n.r1 * u) + " " + std::to_string(n.resolution);
                break;
            case Primitive::Cylinder:
                s = "cylinder { " + vector(n.a, u) + ", " + vector(n.b, u) + ", " + number(n.r1 * u) + " " +
                    std::to_string(n.resolution);
                break;
            case Primitive::Cone:
                s = "cone { " + vector(n.a, u) + ", " + number(n.r1 * u) + ", " + vector(n.b, u) + ", " +
                    number(n.r2 * u) + " " + std::to_string(n.resolution);
                break;
            }
            break;
        }
        for (const Transform& t : n.transforms) {
            switch (t.kind) {
            case Transform::Scale: s += " scale " + vector(t.v, 1.0); break;
            case Transform::Rotate: s += " rotate " + vector(t.v, 1.0); break;
            case Transform::Translate: s += " translate " + vector(t.v, u); break;
            }
        }
        return s + " }";
    }

    Rng& rng;
    Options options;
    std::vector<NodePtr> declared;
};

} // namespace detail

// A random scene; the same generator state gives the same scene.
template <class Rng>
Scene generateScene(Rng& rng, const Options& options = {})
{
    return detail::Generator<Rng>(rng, options).generate();
}

} // namespace randomscene
