/*
 * Writes the text header, then the vertices, then the faces, all through one ChunkBuffer that is
 * stepped after each record. The header states the number of faces and the type of their corner
 * counts, so countLoops has to go over the mesh before the first byte is composed.
 */
#include "output/plywriter.h"

#include <ostream>

#include "output/chunkbuffer.h"
#include "output/littleendian.h"
#include "output/meshloops.h"
#include "output/numbertext.h"
#include "output/outputfile.h"

void writePly(const IndexedMesh& mesh, std::ostream& out)
{
    // The corner count's type is the smallest that holds the largest polygon:
    // uchar as most readers expect, uint for a cap of many segments.
    const LoopCounts counts = countLoops(mesh);
    const bool wideCounts = counts.largest > 255;
    std::vector<std::uint32_t> loop;

    ChunkBuffer buffer(out);
    std::string& bytes = buffer.bytes;
    bytes = "ply\nformat binary_little_endian 1.0\ncomment written by facetforge\nelement vertex ";
    appendUnsigned(bytes, mesh.positions.size());
    bytes += "\nproperty float x\nproperty float y\nproperty float z\nelement face ";
    appendUnsigned(bytes, counts.polygons);
    bytes += wideCounts ? "\nproperty list uint int vertex_indices\n"
                        : "\nproperty list uchar int vertex_indices\n";
    bytes += "end_header\n";
    for (const auto& p : mesh.positions) {
        for (float c : p)
            appendLeFloat(bytes, c);
        buffer.step();
    }
    for (std::size_t i = 0; i < mesh.polygonCount(); ++i) {
        polygonLoop(mesh, i, loop);
        // The header already holds the face count from countLoops, so the polygons left out here
        // must be the ones it left out.
        if (loop.empty())
            continue;
        // One width serves the whole file: if the largest loop has 300 corners, even a triangle's
        // count takes four bytes; at 255 or fewer, one byte.
        if (wideCounts)
            appendLe32(bytes, static_cast<std::uint32_t>(loop.size()));
        else
            bytes += static_cast<char>(loop.size());
        for (std::uint32_t p : loop)
            appendLe32(bytes, p);
        buffer.step();
    }
}

void writePlyFile(const std::string& path, const IndexedMesh& mesh)
{
    writeOutputFile(path, [&](std::ostream& out) { writePly(mesh, out); });
}
