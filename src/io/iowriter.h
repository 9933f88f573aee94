#pragma once

// A sink for meshes chosen by file name.
template <class MeshT, class OptionsT>
class IoWriterT {
public:
    virtual ~IoWriterT() = default;
    virtual bool canWrite(const char* name) = 0;
    virtual bool write(const char* name, const MeshT& mesh, OptionsT& options) = 0;
};
