#pragma once

// The preview picture of a mesh: its fan triangles drawn from the fixed
// three-quarter view of PreviewCamera with a z-buffer, each face lit by its
// normal from one fixed light, so that faces of different directions get
// different shades. The back of a face (seen through an open or inside-out
// surface) is drawn in a warm tint. Edges are smoothed by drawing at twice
// the size and averaging.

#include <string>

#include "mesh/indexedmesh.h"
#include "preview/previewimage.h"

constexpr int PREVIEW_WIDTH = 480;
constexpr int PREVIEW_HEIGHT = 360;

PreviewImage renderPreview(const IndexedMesh& mesh, int width = PREVIEW_WIDTH, int height = PREVIEW_HEIGHT);

// The picture's PNG as a whole file, with the errors of the output files.
void writePreviewFile(const std::string& path, const IndexedMesh& mesh);
