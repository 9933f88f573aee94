/*
 * Writes the mesh as binary or ASCII STL, with both forms taking their triangles from
 * forEachTriangle and their normals from facetNormal. The binary form goes over the triangles
 * twice, first to count and then to write, while the ASCII form needs no count and takes one pass.
 */
#include "output/stlwriter.h"

#include <cstring>
#include <limits>
#include <ostream>
#include <stdexcept>

#include "output/chunkbuffer.h"
#include "output/littleendian.h"
#include "output/meshloops.h"
#include "output/numbertext.h"
#include "output/outputfile.h"

namespace {

void appendTriple(std::string& text, const std::array<float, 3>& v)
{
    // The space goes before each number, so the triple can directly follow "facet normal" or
    // "vertex".
    for (int k = 0; k < 3; ++k) {
        text += ' ';
        appendFloat(text, v[k]);
    }
}

} // namespace

void writeBinaryStl(const IndexedMesh& mesh, std::ostream& out)
{
    // The count stands ahead of the records, so it must be known first. Checking it before any
    // output also means that a mesh too large for 32 bits raises with nothing written.
    std::size_t count = 0;
    forEachTriangle(mesh, [&](std::uint32_t, const MeshTriangle&) { ++count; });
    if (count > std::numeric_limits<std::uint32_t>::max())
        throw std::runtime_error("too many triangles for binary STL");

    ChunkBuffer buffer(out);
    std::string& bytes = buffer.bytes;
    bytes.assign(80, '\0');
    // A header starting with "solid" would pass for the ASCII form.
    const char title[] = "binary STL written by facetforge";
    // The title without its NUL fills 32 of the 80 bytes and the rest stay zero.
    std::memcpy(bytes.data(), title, sizeof title - 1);
    appendLe32(bytes, static_cast<std::uint32_t>(count));
    forEachTriangle(mesh, [&](std::uint32_t corner, const MeshTriangle& t) {
        for (float c : facetNormal(mesh, corner, t))
            appendLeFloat(bytes, c);
        for (std::uint32_t p : t)
            for (float c : mesh.positions[p])
                appendLeFloat(bytes, c);
        // Ends the record at 12 floats and 2 bytes, 50 in all: 12 triangles make 80 + 4 + 12 * 50
        // = 684 bytes.
        appendLe16(bytes, 0);
        buffer.step();
    });
}

void writeAsciiStl(const IndexedMesh& mesh, std::ostream& out)
{
    ChunkBuffer buffer(out);
    std::string& text = buffer.bytes;
    text = "solid facetforge\n";
    forEachTriangle(mesh, [&](std::uint32_t corner, const MeshTriangle& t) {
        text += "  facet normal";
        appendTriple(text, facetNormal(mesh, corner, t));
        text += "\n    outer loop\n";
        for (std::uint32_t p : t) {
            text += "      vertex";
            appendTriple(text, mesh.positions[p]);
            text += '\n';
        }
        text += "    endloop\n  endfacet\n";
        buffer.step();
    });
    text += "endsolid facetforge\n";
}

void writeStlFile(const std::string& path, const IndexedMesh& mesh, bool ascii)
{
    writeOutputFile(path,
                    [&](std::ostream& out) { ascii ? writeAsciiStl(mesh, out) : writeBinaryStl(mesh, out); });
}
