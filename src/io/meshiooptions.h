#pragma once

// Options passed to every mesh reader and writer; none read anything from it.
struct MeshIoOptions {};
