#pragma once

// Wavefront OBJ writer. A mesh is written as one named group: its pooled
// positions, normals and texture coordinates, then one face line per polygon
// with 1-based indices into those pools.

#include <iosfwd>
#include <string>

#include "mesh/indexedmesh.h"

struct ObjWriteOptions {
    bool positions = true;   // "v" lines and position indices
    bool normals = true;     // "vn" lines and normal indices
    bool texcoords = true;   // "vt" lines and texture indices
    bool smoothing = false;  // see writeObjGroup
    bool reverse = false;    // corners of each polygon written last to first
};

// Writes the mesh as a group: "g name" unless the name is empty, the
// smoothing line ("s off" without smoothing, "s <number>" with smoothing but
// no normals, none with both), the pools, one "f" line per polygon and the
// "# N faces" line, which counts every polygon. A corner that repeats the
// position of the corner before it is written once; a polygon left with fewer
// than three corners (or with none) writes no line. number is the group's
// 1-based place in its file.
void writeObjGroup(std::ostream& out, const IndexedMesh& mesh, const std::string& name,
                   const ObjWriteOptions& options, int number);

// Writes the mesh as a file of one group named "object". Raises the errors of
// writeOutputFile.
void writeObjFile(const std::string& path, const ObjWriteOptions& options, const IndexedMesh& mesh);
