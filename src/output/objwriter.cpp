// OBJ writer. Building a group walks each face's vertices and looks up their
// texture coordinates, the face's plane normal and the position in the group's
// three tolerant pools; each corner stores the three indices. Writing then
// prints the group header, the smoothing line, the pooled values in pool order
// (coordinates as "%.6f" of the float widened to double) and one "f" line per
// face, skipping a corner that repeats the position of the corner before it.
// Text is assembled in a buffer and handed to the stream in large pieces.

#include "output/objwriter.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <system_error>

namespace {

constexpr std::size_t FLUSH_SIZE = 1 << 16;

void appendFixed(std::string& text, float value)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                std::chars_format::fixed, 6);
    if (result.ec != std::errc()) {
        // Cannot happen for finite floats (at most 39 integer digits); keep printf as the fallback.
        const int n = std::snprintf(buffer, sizeof buffer, "%.6f", static_cast<double>(value));
        text.append(buffer, static_cast<std::size_t>(n > 0 ? n : 0));
        return;
    }
    text.append(buffer, result.ptr);
}

void appendInt(std::string& text, long long value)
{
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

void appendCorner(std::string& text, const ObjWriteOptions& options, const ObjCorner& corner)
{
    if (options.positions)
        appendInt(text, static_cast<long long>(corner.position) + 1);
    text += '/';
    if (options.texcoords)
        appendInt(text, static_cast<long long>(corner.texture) + 1);
    if (options.normals) {
        text += '/';
        appendInt(text, static_cast<long long>(corner.normal) + 1);
    }
}

void appendFaceLine(std::string& text, const ObjWriteOptions& options, const ObjFace& face)
{
    const auto& corners = face.corners;
    if (corners.empty())
        return;
    const std::size_t start = text.size();
    text += 'f';
    const std::size_t n = corners.size();
    const ObjCorner* previous = nullptr;
    std::size_t written = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const ObjCorner& corner = corners[options.reverse ? n - 1 - k : k];
        if (previous != nullptr && previous->position == corner.position)
            continue;
        text += ' ';
        appendCorner(text, options, corner);
        previous = &corner;
        ++written;
    }
    // A sliver whose corners pooled into fewer than three would be a line,
    // not a polygon, and readers reject it; it still counts as a face.
    if (options.positions && written < 3) {
        text.resize(start);
        return;
    }
    text += '\n';
}

void flushIfFull(std::string& text, std::ostream& out)
{
    if (text.size() >= FLUSH_SIZE) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        text.clear();
    }
}

void appendGroup(std::string& text, std::ostream& out, const ObjGroup& group,
                 const ObjWriteOptions& options, int number)
{
    if (!group.name.empty()) {
        text += "g ";
        text += group.name;
        text += "\n\n";
    }
    if (!options.smoothing) {
        text += "s off\n\n";
    } else if (!options.normals) {
        text += "s ";
        appendInt(text, number);
        text += "\n\n";
    }
    if (options.positions) {
        for (const auto& p : group.positions.values()) {
            text += "v  ";
            appendFixed(text, p[0]);
            text += ' ';
            appendFixed(text, p[1]);
            text += ' ';
            appendFixed(text, p[2]);
            text += '\n';
            flushIfFull(text, out);
        }
    }
    if (options.normals) {
        for (const auto& n : group.normals.values()) {
            text += "vn ";
            appendFixed(text, n[0]);
            text += ' ';
            appendFixed(text, n[1]);
            text += ' ';
            appendFixed(text, n[2]);
            text += '\n';
            flushIfFull(text, out);
        }
    }
    if (options.texcoords) {
        for (const auto& t : group.texcoords.values()) {
            text += "vt ";
            appendFixed(text, t[0]);
            text += ' ';
            appendFixed(text, t[1]);
            text += " \n";
            flushIfFull(text, out);
        }
    }
    text += '\n';
    for (const auto& face : group.faces) {
        appendFaceLine(text, options, *face);
        flushIfFull(text, out);
    }
    text += "# ";
    appendInt(text, static_cast<long long>(group.faces.size()));
    text += " faces\n\n";
}

} // namespace

void ObjFace::write(const ObjWriteOptions& options, std::ostream& out) const
{
    std::string text;
    appendFaceLine(text, options, *this);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void ObjGroup::addFaces(const FaceList& list)
{
    if (!list)
        return;
    for (const Face& face : *list) {
        auto record = std::make_unique<ObjFace>();
        addFace(face, *record);
        faces.push_back(std::move(record));
    }
}

void ObjGroup::addFace(const Face& face, ObjFace& target)
{
    if (!face || face->vertexCount() == 0)
        return;
    // Every corner carries the plane's normal. Only normal lookups change the
    // normal pool, so one lookup per face gives each corner the index that a
    // lookup per corner would.
    const Plane& plane = face->plane();
    const std::int32_t normal = normals.indexOf({plane.a, plane.b, plane.c});
    target.corners.reserve(target.corners.size() + face->vertexCount());
    for (const Vertex& vertex : face->vertices()) {
        ObjCorner corner;
        corner.texture = texcoords.indexOf({vertex.u, vertex.v});
        corner.normal = normal;
        corner.position = positions.indexOf({vertex.x, vertex.y, vertex.z});
        target.corners.push_back(corner);
    }
}

void ObjGroup::write(const ObjWriteOptions& options, int number, std::ostream& out) const
{
    std::string text;
    text.reserve(FLUSH_SIZE + 1024);
    appendGroup(text, out, *this, options, number);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

ObjGroup& ObjModel::addGroup(const char* name, const FaceList& list)
{
    return addGroup(std::string(name != nullptr ? name : ""), list);
}

ObjGroup& ObjModel::addGroup(const std::string& name, const FaceList& list)
{
    auto group = std::make_unique<ObjGroup>();
    group->name = name;
    group->addFaces(list);
    groups.push_back(std::move(group));
    return *groups.back();
}

void ObjModel::write(const ObjWriteOptions& options, std::ostream& out) const
{
    int number = 1;
    for (const auto& group : groups)
        group->write(options, number++, out);
}

void writeObjFile(const std::string& path, const ObjWriteOptions& options, FaceList faces)
{
    std::ofstream out(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out.is_open())
        throw std::runtime_error("unable to open output file");

    ObjModel model;
    model.addGroup("object", faces);
    faces = FaceList(); // the model holds all it needs
    model.write(options, out);
    out.close();
    if (out.fail()) {
        // A truncated mesh is worse than none: drop it, but never touch a
        // device or anything else that is not a plain file.
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec))
            std::filesystem::remove(path, ec);
        throw std::runtime_error("unable to write output file");
    }
}
