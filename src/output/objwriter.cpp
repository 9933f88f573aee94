// OBJ writer. A group prints its header, the smoothing line, the pooled values
// in pool order (coordinates as "%.6f" of the float widened to double) and one
// "f" line per polygon, skipping a corner that repeats the position of the
// corner before it. Text is assembled in a buffer and handed to the stream in
// large pieces. Long runs of values or faces are formatted in blocks on the
// pool's threads, a wave of blocks at a time, and written in block order, so
// the file is the same for any thread count.

#include "output/objwriter.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ostream>
#include <span>
#include <system_error>

#include <tbb/parallel_for.h>

#include "output/outputfile.h"
#include "util/parallelwork.h"

namespace {

constexpr std::size_t FLUSH_SIZE = 1 << 16;
// Runs this long are formatted in blocks of BLOCK_ITEMS, WAVE_BLOCKS at a time.
constexpr std::size_t PARALLEL_ITEMS = 1 << 15;
constexpr std::size_t BLOCK_ITEMS = 1 << 12;
constexpr std::size_t WAVE_BLOCKS = 64;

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

// Appends item 0 .. count-1 by appendItem(text, i), in order.
template <class AppendItem>
void appendItems(std::string& text, std::ostream& out, std::size_t count, AppendItem&& appendItem)
{
    if (count < PARALLEL_ITEMS || !parallelWorkAllowed()) {
        for (std::size_t i = 0; i < count; ++i) {
            appendItem(text, i);
            flushIfFull(text, out);
        }
        return;
    }
    std::vector<std::string> blocks(WAVE_BLOCKS);
    for (std::size_t wave = 0; wave < count; wave += WAVE_BLOCKS * BLOCK_ITEMS) {
        const std::size_t blocksHere = std::min(WAVE_BLOCKS, (count - wave + BLOCK_ITEMS - 1) / BLOCK_ITEMS);
        tbb::parallel_for(std::size_t(0), blocksHere, [&](std::size_t b) {
            std::string& block = blocks[b];
            block.clear();
            const std::size_t begin = wave + b * BLOCK_ITEMS;
            const std::size_t end = std::min(count, begin + BLOCK_ITEMS);
            for (std::size_t i = begin; i < end; ++i)
                appendItem(block, i);
        });
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        text.clear();
        for (std::size_t b = 0; b < blocksHere; ++b)
            out.write(blocks[b].data(), static_cast<std::streamsize>(blocks[b].size()));
    }
}

template <std::size_t K>
void appendValues(std::string& text, std::ostream& out, const char* label, const char* end,
                  const std::vector<std::array<float, K>>& values)
{
    appendItems(text, out, values.size(), [&](std::string& to, std::size_t v) {
        to += label;
        for (std::size_t i = 0; i < K; ++i) {
            if (i != 0)
                to += ' ';
            appendFixed(to, values[v][i]);
        }
        to += end;
    });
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
    appendItems(text, out, count,
                [&](std::string& to, std::size_t i) { appendFaceLine(to, options, mesh.polygon(i)); });
    text += "# ";
    appendInt(text, static_cast<long long>(count));
    text += " faces\n\n";
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void writeObjFile(const std::string& path, const ObjWriteOptions& options, const IndexedMesh& mesh)
{
    writeOutputFile(path, [&](std::ostream& out) { writeObjGroup(out, mesh, "object", options, 1); });
}
