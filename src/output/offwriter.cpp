/*
 * Streams a mesh as OFF text through a chunk buffer: header, positions, then polygon loops. The
 * face count comes from a first pass over the same loops that are written later, so it matches the
 * number of face lines.
 */
#include "output/offwriter.h"

#include <ostream>

#include "output/chunkbuffer.h"
#include "output/meshloops.h"
#include "output/numbertext.h"
#include "output/outputfile.h"

void writeOff(const IndexedMesh& mesh, std::ostream& out)
{
    std::vector<std::uint32_t> loop;

    // Its destructor flushes the remaining text when writeOff returns, which is before
    // writeOutputFile commits the file.
    ChunkBuffer buffer(out);
    std::string& text = buffer.bytes;
    text = "OFF\n";
    appendUnsigned(text, mesh.positions.size());
    text += ' ';
    appendUnsigned(text, countLoops(mesh).polygons);
    text += " 0\n";
    for (const auto& p : mesh.positions) {
        appendFloat(text, p[0]);
        text += ' ';
        appendFloat(text, p[1]);
        text += ' ';
        appendFloat(text, p[2]);
        text += '\n';
        buffer.step();
    }
    for (std::size_t i = 0; i < mesh.polygonCount(); ++i) {
        polygonLoop(mesh, i, loop);
        // Slivers were left out of the header's count too.
        if (loop.empty())
            continue;
        appendUnsigned(text, loop.size());
        for (std::uint32_t p : loop) {
            text += ' ';
            appendUnsigned(text, p);
        }
        text += '\n';
        buffer.step();
    }
}

void writeOffFile(const std::string& path, const IndexedMesh& mesh)
{
    writeOutputFile(path, [&](std::ostream& out) { writeOff(mesh, out); });
}
