/*
 * Parses the text or bytes of one mesh file into a Soup, and measures any Soup the same way
 * whichever format it came from. Each reader fills positions first and then passes every face loop
 * to Soup::addPolygon, which checks indices against the positions present at that moment. STL has
 * no shared vertices, so its corners go through detail::Pool to get indices; the binary readers
 * decode numbers with detail::le32 and leFloat. Some failed checks return at once and others
 * record an error and read on, so a Soup may hold triangles while error is set: look at error
 * before trusting a measurement.
 */
#pragma once

// Independent readers for the mesh files the program writes (OBJ, binary and
// ASCII STL, binary little-endian PLY, OFF), each giving a triangle soup, and
// the properties the tests compare between formats: triangle count, bounds,
// enclosed volume and closedness. Polygons are fan-triangulated, and a fan
// triangle that repeats a position is dropped, so every format's count means
// the same thing. A reader that meets a malformed file sets `error`.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/objfile.h"

namespace readback {

using Point = std::array<float, 3>;

struct Soup {
    std::vector<Point> positions;
    std::vector<std::array<std::uint32_t, 3>> triangles;
    std::vector<Point> facetNormals; // STL only, one per triangle
    std::string error;

    // Fans the loop around its first corner. Repeats are judged by position, not index, so two
    // indices at the same point also count as a repeat. For example 0,0,2,3,3,1,0 over distinct
    // points keeps only 0,2,3 and 0,3,1. A dropped triangle encloses nothing and its edges cancel
    // each other, so volume and closed are unaffected.
    void addPolygon(const std::vector<std::uint32_t>& loop)
    {
        // The whole loop is checked before anything is added, so a bad index leaves out the entire
        // polygon rather than part of its fan.
        for (std::uint32_t p : loop)
            if (p >= positions.size()) {
                error = "index " + std::to_string(p) + " out of range";
                return;
            }
        // Starting at 2 means a loop of fewer than three corners adds nothing, and avoids an
        // unsigned underflow on an empty one.
        for (std::size_t k = 2; k < loop.size(); ++k) {
            const std::array<std::uint32_t, 3> t{loop[0], loop[k - 1], loop[k]};
            if (positions[t[0]] != positions[t[1]] && positions[t[1]] != positions[t[2]] &&
                positions[t[0]] != positions[t[2]])
                triangles.push_back(t);
        }
    }
};

// Starts inverted, so the first point sets both ends; without triangles low stays above high. The
// lower start is -max() because min() of a float is its smallest positive normal value.
struct Bounds {
    Point low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
              std::numeric_limits<float>::max()};
    Point high{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
               -std::numeric_limits<float>::max()};
};

// Bounds of the positions the triangles use.
inline Bounds bounds(const Soup& s)
{
    Bounds b;
    for (const auto& t : s.triangles)
        for (std::uint32_t i : t)
            for (int k = 0; k < 3; ++k) {
                b.low[k] = std::min(b.low[k], s.positions[i][k]);
                b.high[k] = std::max(b.high[k], s.positions[i][k]);
            }
    return b;
}

// Signed tetrahedra from the origin, in double.
inline double volume(const Soup& s)
{
    double v = 0.0;
    for (const auto& t : s.triangles) {
        const Point& a = s.positions[t[0]];
        const Point& b = s.positions[t[1]];
        const Point& c = s.positions[t[2]];
        // A corner is widened before each product, so float products are not rounded to float. The
        // sum is positive when triangles wind counter-clockwise seen from outside.
        v += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
              double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
              double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) /
             6.0;
    }
    return v;
}

// Every directed edge, with corners matched by exact position, is met once by
// its reverse: closed and consistently wound. Fan triangles of a polygon add
// inner edges in both directions, which cancel.
inline bool closed(const Soup& s)
{
    std::map<std::pair<Point, Point>, int> edges;
    for (const auto& t : s.triangles)
        for (int k = 0; k < 3; ++k)
            ++edges[{s.positions[t[k]], s.positions[t[(k + 1) % 3]]}];
    for (const auto& [edge, count] : edges) {
        // Counts are compared rather than required to be 1, so an edge used twice each way, as
        // where two solids touch, still passes. A soup without triangles counts as closed.
        const auto back = edges.find({edge.second, edge.first});
        if (back == edges.end() || back->second != count)
            return false;
    }
    return true;
}

namespace detail {

// The caller must make sure four bytes exist at `at`. Each byte goes through uint8_t first, since
// a signed char of 0x80 or more would otherwise fill the higher bits with ones. Bytes 2, 1, 0, 0
// give 2 + 256 = 258 on any host.
inline std::uint32_t le32(const std::string& b, std::size_t at)
{
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

inline float leFloat(const std::string& b, std::size_t at)
{
    const std::uint32_t bits = le32(b, at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Pools STL corners by exact position, so edges can be matched.
struct Pool {
    std::map<Point, std::uint32_t> index;
    std::uint32_t of(Soup& s, const Point& p)
    {
        // The new index is the size before the push, so map and positions stay in step only if
        // every position of the soup is added through this one pool.
        const auto [it, added] = index.emplace(p, static_cast<std::uint32_t>(s.positions.size()));
        if (added)
            s.positions.push_back(p);
        return it->second;
    }
};

} // namespace detail

inline Soup readBinaryStl(const std::string& b)
{
    Soup s;
    if (b.size() < 84) {
        s.error = "shorter than the header";
        return s;
    }
    if (b.compare(0, 5, "solid") == 0)
        s.error = "header starts with \"solid\"";
    const std::uint32_t n = detail::le32(b, 80);
    // Each facet takes 50 bytes after the 84 of header and count, so 12 facets need 684. This
    // exact match keeps every read in the loop below inside the buffer.
    if (b.size() != 84 + std::size_t(n) * 50) {
        s.error = "size does not match the count " + std::to_string(n);
        return s;
    }
    detail::Pool pool;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::size_t at = 84 + std::size_t(i) * 50;
        s.facetNormals.push_back(
            {detail::leFloat(b, at), detail::leFloat(b, at + 4), detail::leFloat(b, at + 8)});
        std::vector<std::uint32_t> loop;
        for (int c = 0; c < 3; ++c) {
            // Corners follow the 12-byte normal, at offsets 12, 24 and 36 of the record; its last
            // two bytes are not read.
            const std::size_t v = at + 12 + c * 12;
            loop.push_back(
                pool.of(s, {detail::leFloat(b, v), detail::leFloat(b, v + 4), detail::leFloat(b, v + 8)}));
        }
        s.addPolygon(loop);
    }
    return s;
}

inline Soup readAsciiStl(const std::string& text)
{
    Soup s;
    std::istringstream in(text);
    std::string word;
    in >> word;
    if (word != "solid") {
        s.error = "does not start with \"solid\"";
        return s;
    }
    // Drops the rest of the first line, since a solid's name may be absent or hold several words.
    std::getline(in, word);
    detail::Pool pool;
    bool ended = false;
    while (in >> word) {
        if (word == "endsolid") {
            ended = true;
            break;
        }
        Point n{};
        std::string normal, outer, loopWord;
        if (word != "facet" || !(in >> normal >> n[0] >> n[1] >> n[2] >> outer >> loopWord) ||
            normal != "normal" || outer != "outer" || loopWord != "loop") {
            s.error = "malformed facet";
            return s;
        }
        std::vector<std::uint32_t> loop;
        for (int c = 0; c < 3; ++c) {
            Point p{};
            if (!(in >> word >> p[0] >> p[1] >> p[2]) || word != "vertex") {
                s.error = "malformed vertex";
                return s;
            }
            loop.push_back(pool.of(s, p));
        }
        std::string endloop, endfacet;
        if (!(in >> endloop >> endfacet) || endloop != "endloop" || endfacet != "endfacet") {
            s.error = "malformed facet end";
            return s;
        }
        s.facetNormals.push_back(n);
        s.addPolygon(loop);
    }
    if (!ended)
        s.error = "no endsolid";
    return s;
}

inline Soup readBinaryPly(const std::string& b)
{
    Soup s;
    const std::size_t end = b.find("end_header\n");
    if (b.compare(0, 4, "ply\n") != 0 || end == std::string::npos) {
        s.error = "no PLY header";
        return s;
    }
    std::istringstream header(b.substr(0, end));
    std::string line;
    std::size_t vertices = 0, faces = 0;
    std::string countType;
    int floatProperties = 0;
    while (std::getline(header, line)) {
        std::istringstream words(line);
        std::string w, a, c, d, e;
        words >> w;
        // The comma reads the format word before comparing it. Later branches likewise reuse the
        // word `a` left by a branch that failed, so their order matters.
        if (w == "format" && (words >> a, a != "binary_little_endian"))
            s.error = "format " + a;
        else if (w == "element" && (words >> a) && a == "vertex")
            words >> vertices;
        else if (w == "element" && a == "face")
            words >> faces;
        else if (w == "property" && (words >> a) && a == "float")
            ++floatProperties;
        else if (w == "property" && a == "list" && (words >> c >> d >> e) && d == "int" &&
                 e == "vertex_indices")
            countType = c;
    }
    // Exactly three float properties make the 12-byte vertex step below right.
    if (floatProperties != 3 || (countType != "uchar" && countType != "uint"))
        s.error = "unexpected properties";
    if (!s.error.empty())
        return s;
    // Skips the 11 characters of "end_header" and its newline.
    std::size_t at = end + 11;
    for (std::size_t i = 0; i < vertices; ++i, at += 12) {
        if (at + 12 > b.size()) {
            s.error = "truncated vertices";
            return s;
        }
        s.positions.push_back(
            {detail::leFloat(b, at), detail::leFloat(b, at + 4), detail::leFloat(b, at + 8)});
    }
    for (std::size_t i = 0; i < faces; ++i) {
        const std::size_t countSize = countType == "uchar" ? 1 : 4;
        if (at + countSize > b.size()) {
            s.error = "truncated faces";
            return s;
        }
        const std::uint32_t n = countSize == 1 ? std::uint8_t(b[at]) : detail::le32(b, at);
        at += countSize;
        if (at + std::size_t(n) * 4 > b.size()) {
            s.error = "truncated faces";
            return s;
        }
        std::vector<std::uint32_t> loop;
        for (std::uint32_t k = 0; k < n; ++k, at += 4)
            loop.push_back(detail::le32(b, at));
        s.addPolygon(loop);
    }
    if (at != b.size())
        s.error = "bytes after the last face";
    return s;
}

inline Soup readOff(const std::string& text)
{
    Soup s;
    std::istringstream in(text);
    std::string magic;
    std::size_t vertices = 0, faces = 0, edges = 0;
    if (!(in >> magic >> vertices >> faces >> edges) || magic != "OFF") {
        s.error = "no OFF header";
        return s;
    }
    for (std::size_t i = 0; i < vertices; ++i) {
        Point p{};
        if (!(in >> p[0] >> p[1] >> p[2])) {
            s.error = "truncated vertices";
            return s;
        }
        s.positions.push_back(p);
    }
    for (std::size_t i = 0; i < faces; ++i) {
        std::size_t n = 0;
        std::vector<std::uint32_t> loop;
        if (!(in >> n)) {
            s.error = "truncated faces";
            return s;
        }
        loop.resize(n);
        for (auto& p : loop)
            if (!(in >> p)) {
                s.error = "truncated face";
                return s;
            }
        s.addPolygon(loop);
    }
    std::string rest;
    // Extraction skips whitespace, so trailing blank lines are accepted.
    if (in >> rest)
        s.error = "text after the last face";
    return s;
}

// The OBJ files this system writes, through the one OBJ reader of the tests.
inline Soup readObj(const std::string& text)
{
    const geometrycheck::ObjFile obj = geometrycheck::parseObj(text);
    Soup s;
    for (const geometrycheck::P3& p : obj.positions)
        s.positions.push_back({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    for (const auto& face : obj.corners) {
        std::vector<std::uint32_t> loop;
        for (const geometrycheck::ObjCornerRef& c : face)
            loop.push_back(static_cast<std::uint32_t>(c.position));
        s.addPolygon(loop);
    }
    // The parser's message replaces addPolygon's, as it names the face and also covers texture and
    // normal indices.
    if (!obj.error.empty())
        s.error = obj.error;
    return s;
}

} // namespace readback
