/*
 * Turns the bytes of a 3MF package into a Soup of positions and polygons. readThreeMf unzips the
 * package into a map from part name to content, follows the root relationship to the model part,
 * and scans that part as plain text, with no XML parser. Problems with the container or the parts
 * travel as a message in the Soup's error, so callers must look at it before they use the mesh.
 * The ZIP code works on byte offsets into one string, and le turns the fields found there into
 * numbers.
 */
#pragma once

// Reads a 3MF package back without lib3mf: the ZIP container (with its Zip64
// fields) by hand, each entry inflated with zlib and checked against its CRC,
// then the model part's <vertex> and <triangle> elements. The package must
// hold the parts every 3MF consumer looks for first.

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "support/meshreadback.h"

namespace readback {

namespace zipdetail {

// Builds a little-endian number from its highest byte down: the bytes 34 12 give 0x12 first, then
// 0x1234. It does no range check of its own.
inline std::uint64_t le(const std::string& b, std::size_t at, int bytes)
{
    std::uint64_t v = 0;
    // The cast to an unsigned byte matters where char is signed: 0xff would otherwise widen to -1
    // and set all the higher bits of v.
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | std::uint8_t(b[at + i]);
    return v;
}

// The entries of a ZIP archive by name, inflated; sets error on anything
// unexpected.
inline std::map<std::string, std::string> unzip(const std::string& b, std::string& error)
{
    // After an error the map still holds the entries read before it, so error decides whether the
    // result counts.
    std::map<std::string, std::string> entries;
    // Searched from the back because the record closes the archive, with at most a comment after
    // it. Its fixed part is 22 bytes long.
    const std::size_t eocd = b.rfind(std::string("PK\x05\x06", 4));
    if (b.size() < 22 || eocd == std::string::npos || eocd + 22 > b.size()) {
        error = "no end of central directory";
        return entries;
    }
    std::uint64_t count = le(b, eocd + 10, 2), offset = le(b, eocd + 16, 4);
    // An all-ones count or offset means that the real value did not fit and stands in the Zip64
    // record, which is found through its locator just before this record.
    if (count == 0xffff || offset == 0xffffffff) {
        const std::size_t locator = b.rfind(std::string("PK\x06\x07", 4), eocd);
        // A missing locator yields b.size(), which fails the range check below, so both cases end
        // in the same error.
        const std::uint64_t record = locator == std::string::npos ? b.size() : le(b, locator + 8, 8);
        if (record + 56 > b.size() || b.compare(record, 4, std::string("PK\x06\x06", 4)) != 0) {
            error = "no Zip64 end of central directory";
            return entries;
        }
        count = le(b, record + 32, 8);
        offset = le(b, record + 48, 8);
    }
    // From here at walks the central directory, whose entries have 46 fixed bytes followed by
    // name, extra field and comment.
    std::size_t at = offset;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (at + 46 > b.size() || b.compare(at, 4, std::string("PK\x01\x02", 4)) != 0) {
            error = "bad central directory entry";
            return entries;
        }
        const auto method = le(b, at + 10, 2);
        const auto crc = le(b, at + 16, 4);
        // Sizes and CRC come from the central directory, since a local header may leave them zero
        // when the archive was written as a stream.
        std::uint64_t packed = le(b, at + 20, 4), size = le(b, at + 24, 4), local = le(b, at + 42, 4);
        const std::size_t nameLength = le(b, at + 28, 2), extraLength = le(b, at + 30, 2),
                          commentLength = le(b, at + 32, 2);
        const std::string name = b.substr(at + 46, nameLength);
        // Zip64: the fields marked 0xffffffff follow in the extra field, in order.
        for (std::size_t e = at + 46 + nameLength; e + 4 <= at + 46 + nameLength + extraLength;) {
            const auto id = le(b, e, 2), length = le(b, e + 2, 2);
            if (id == 1) {
                std::size_t f = e + 4;
                // The uncompressed size comes first here, the reverse of the fixed header. f moves
                // on only for a marked field: if size and local are marked but packed is not,
                // local is read 8 bytes after size.
                for (std::uint64_t* field : {&size, &packed, &local})
                    if (*field == 0xffffffff) {
                        *field = le(b, f, 8);
                        f += 8;
                    }
            }
            // Steps over the block's 4-byte head and its data, so a block of length 16 takes 20
            // bytes.
            e += 4 + length;
        }
        at += 46 + nameLength + extraLength + commentLength;

        if (local + 30 > b.size() || b.compare(local, 4, std::string("PK\x03\x04", 4)) != 0) {
            error = "bad local header of " + name;
            return entries;
        }
        // The local header has its own name and extra lengths, and its extra field may differ from
        // the central one, so the start of the data must be worked out from these.
        const std::size_t data = local + 30 + le(b, local + 26, 2) + le(b, local + 28, 2);
        if (data + packed > b.size()) {
            error = "truncated entry " + name;
            return entries;
        }
        // Sized in advance because inflate writes straight into this buffer.
        std::string content(size, '\0');
        if (method == 0) {
            content = b.substr(data, packed);
        } else if (method == 8) {
            z_stream z{};
            // Negative window bits select raw deflate data, as ZIP stores it, without the zlib
            // header and checksum.
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
                error = "zlib";
                return entries;
            }
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(b.data() + data));
            z.avail_in = static_cast<uInt>(packed);
            z.next_out = reinterpret_cast<Bytef*>(content.data());
            z.avail_out = static_cast<uInt>(size);
            const int result = inflate(&z, Z_FINISH);
            inflateEnd(&z);
            // One call has to consume the whole stream and fill the buffer exactly; a stream that
            // ends early or needs more room is an error.
            if (result != Z_STREAM_END || z.total_out != size) {
                error = "cannot inflate " + name;
                return entries;
            }
        } else {
            error = "unknown compression of " + name;
            return entries;
        }
        // The CRC covers the uncompressed bytes, so one check serves stored and deflated entries.
        if (crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())) !=
            crc) {
            error = "CRC mismatch in " + name;
            return entries;
        }
        entries[name] = std::move(content);
    }
    return entries;
}

// The value of attribute name in the element text, or empty.
inline std::string attribute(const std::string& element, const std::string& name)
{
    // The leading space stops a search for x from matching the end of a longer attribute name. For
    // x the value starts 4 characters on, after the space, the name, the equals sign and the
    // quote.
    const std::size_t at = element.find(" " + name + "=\"");
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + name.size() + 3;
    return element.substr(start, element.find('"', start) - start);
}

} // namespace zipdetail

inline Soup readThreeMf(const std::string& bytes)
{
    Soup s;
    const std::map<std::string, std::string> parts = zipdetail::unzip(bytes, s.error);
    if (!s.error.empty())
        return s;
    for (const char* needed : {"[Content_Types].xml", "_rels/.rels"})
        if (!parts.count(needed)) {
            s.error = std::string("no ") + needed;
            return s;
        }
    // The root relationship names the model part.
    const std::string& rels = parts.at("_rels/.rels");
    const std::size_t relation = rels.find("/3dmanufacturing/2013/01/3dmodel\"");
    // Goes back from the relationship type to the start of its element, because Target may stand
    // before or after Type.
    std::string target = relation == std::string::npos
                             ? std::string()
                             : zipdetail::attribute(rels.substr(rels.rfind('<', relation)), "Target");
    // Relationship targets may be absolute, as in /3D/3dmodel.model, while ZIP entry names have no
    // leading slash.
    if (!target.empty() && target[0] == '/')
        target.erase(0, 1);
    if (!parts.count(target)) {
        s.error = "no model part '" + target + "'";
        return s;
    }
    const std::string& model = parts.at(target);
    // Does not return: the mesh is still read, and the caller gets it together with the error.
    if (model.find("<build") == std::string::npos || model.find("<item ") == std::string::npos)
        s.error = "nothing in the build";
    // A coordinate that is missing reads as 0, since strtof turns empty text into 0.
    for (std::size_t at = 0; (at = model.find("<vertex ", at)) != std::string::npos; ++at) {
        const std::string element = model.substr(at, model.find('>', at) - at);
        s.positions.push_back({std::strtof(zipdetail::attribute(element, "x").c_str(), nullptr),
                               std::strtof(zipdetail::attribute(element, "y").c_str(), nullptr),
                               std::strtof(zipdetail::attribute(element, "z").c_str(), nullptr)});
    }
    // The space after the name keeps the enclosing triangles element out. Unlike strtof above,
    // stoul throws when an index is missing or is no number.
    for (std::size_t at = 0; (at = model.find("<triangle ", at)) != std::string::npos; ++at) {
        const std::string element = model.substr(at, model.find('>', at) - at);
        s.addPolygon({static_cast<std::uint32_t>(std::stoul(zipdetail::attribute(element, "v1"))),
                      static_cast<std::uint32_t>(std::stoul(zipdetail::attribute(element, "v2"))),
                      static_cast<std::uint32_t>(std::stoul(zipdetail::attribute(element, "v3")))});
    }
    return s;
}

} // namespace readback
