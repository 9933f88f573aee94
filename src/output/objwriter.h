#pragma once

// Wavefront OBJ writer: a model of named groups, each group pooling its own
// positions, normals and texture coordinates (tolerant de-duplication, indices
// in order of first appearance) and holding one face record per polygon with
// indices into those pools. Shading is flat: every corner of a face gets the
// normal of the face's plane.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "face/faceimpl.h"
#include "face/facelist.h"
#include "output/objpool.h"

struct ObjWriteOptions {
    bool positions = true;   // "v" lines and position indices
    bool normals = true;     // "vn" lines and normal indices
    bool texcoords = true;   // "vt" lines and texture indices
    bool smoothing = false;  // see ObjGroup::write
    bool reverse = false;    // corners of each face written last to first
};

// 0-based indices into the pools of the face's group.
struct ObjCorner {
    std::int32_t position = 0;
    std::int32_t normal = 0;
    std::int32_t texture = 0;
};

struct ObjFace {
    std::vector<ObjCorner> corners;

    // One "f" line; nothing for a face without corners. Consecutive corners at
    // the same position are written once.
    void write(const ObjWriteOptions& options, std::ostream& out) const;
};

struct ObjGroup {
    std::string name;
    ObjPool<3> positions;
    ObjPool<3> normals;
    ObjPool<2> texcoords;
    std::vector<std::unique_ptr<ObjFace>> faces;

    void addFaces(const FaceList& list);
    void addFace(const Face& face, ObjFace& target);

    // number is the group's 1-based place in its model.
    void write(const ObjWriteOptions& options, int number, std::ostream& out) const;
};

struct ObjModel {
    std::vector<std::unique_ptr<ObjGroup>> groups;

    // A null name counts as empty.
    ObjGroup& addGroup(const char* name, const FaceList& list);
    ObjGroup& addGroup(const std::string& name, const FaceList& list);

    void write(const ObjWriteOptions& options, std::ostream& out) const;
};

// Writes the faces as one group named "object". Raises "unable to open output
// file" when the file cannot be created, and "unable to write output file" when
// writing or closing it fails (the incomplete file is then removed).
void writeObjFile(const std::string& path, const ObjWriteOptions& options, FaceList faces);
