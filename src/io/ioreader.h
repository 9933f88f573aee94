#pragma once

// A source of meshes chosen by file name.
template <class MeshT, class OptionsT>
class IoReaderT {
public:
    virtual ~IoReaderT() = default;
    virtual bool canRead(const char* name) = 0;
    virtual bool read(const char* name, MeshT& mesh, OptionsT& options) = 0;
};
