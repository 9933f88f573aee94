// OBJ writer. A group prints its header, the smoothing line, the pooled values
// in pool order (coordinates as "%.6f" of the float widened to double) and one
// "f" line per polygon, skipping a corner that repeats the position of the
// corner before it. Text is assembled in a buffer and handed to the stream in
// large pieces.

#include "output/objwriter.h"

#include <charconv>
#include <cstdio>
#include <ostream>
#include <span>
#include <system_error>

#include "output/outputfile.h"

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

void appendCorner(std::string& text, const ObjWriteOptions& options, const MeshCorner& corner)
{
    if (options.positions)
        appendInt(text, static_cast<long long>(corner.position) + 1);
    text += '/';
    if (options.texcoords)
        appendInt(text, static_cast<long long>(corner.texcoord) + 1);
    if (options.normals) {
        text += '/';
        appendInt(text, static_cast<long long>(corner.normal) + 1);
    }
}

void appendFaceLine(std::string& text, const ObjWriteOptions& options, std::span<const MeshCorner> corners)
{
    if (corners.empty())
        return;
    const std::size_t start = text.size();
    text += 'f';
    const std::size_t n = corners.size();
    const MeshCorner* previous = nullptr;
    std::size_t written = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const MeshCorner& corner = corners[options.reverse ? n - 1 - k : k];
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

template <std::size_t K>
void appendValues(std::string& text, std::ostream& out, const char* label, const char* end,
                  const std::vector<std::array<float, K>>& values)
{
    for (const auto& value : values) {
        text += label;
        for (std::size_t i = 0; i < K; ++i) {
            if (i != 0)
                text += ' ';
            appendFixed(text, value[i]);
        }
        text += end;
        flushIfFull(text, out);
    }
}

} // namespace

void writeObjGroup(std::ostream& out, const IndexedMesh& mesh, const std::string& name,
                   const ObjWriteOptions& options, int number)
{
    std::string text;
    text.reserve(FLUSH_SIZE + 1024);
    if (!name.empty()) {
        text += "g ";
        text += name;
        text += "\n\n";
    }
    if (!options.smoothing) {
        text += "s off\n\n";
    } else if (!options.normals) {
        text += "s ";
        appendInt(text, number);
        text += "\n\n";
    }
    if (options.positions)
        appendValues(text, out, "v  ", "\n", mesh.positions);
    if (options.normals)
        appendValues(text, out, "vn ", "\n", mesh.normals);
    if (options.texcoords)
        appendValues(text, out, "vt ", " \n", mesh.texcoords);
    text += '\n';
    const std::size_t count = mesh.polygonCount();
    for (std::size_t i = 0; i < count; ++i) {
        appendFaceLine(text, options, mesh.polygon(i));
        flushIfFull(text, out);
    }
    text += "# ";
    appendInt(text, static_cast<long long>(count));
    text += " faces\n\n";
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void writeObjFile(const std::string& path, const ObjWriteOptions& options, const IndexedMesh& mesh)
{
    writeOutputFile(path, [&](std::ostream& out) { writeObjGroup(out, mesh, "object", options, 1); });
}
