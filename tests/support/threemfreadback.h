#pragma once

// Reads a 3MF package back through lib3mf's reader: the positions and
// triangles of every mesh object, as one soup.

#include <Model/COM/NMR_DLLInterfaces.h>

#include <string>
#include <vector>

#include "support/meshreadback.h"

namespace readback {

inline Soup readThreeMf(std::string bytes)
{
    using namespace NMR;
    Soup s;
    PLib3MFModel* model = nullptr;
    PLib3MFModelReader* reader = nullptr;
    PLib3MFModelResourceIterator* objects = nullptr;
    auto done = [&](const char* error) {
        if (error)
            s.error = error;
        for (PLib3MFBase* p : {objects, reader, model})
            if (p)
                lib3mf_release(p);
        return s;
    };
    if (lib3mf_createmodel(&model) != LIB3MF_OK || lib3mf_model_queryreader(model, "3mf", &reader) != LIB3MF_OK)
        return done("no reader");
    if (lib3mf_reader_readfrombuffer(reader, reinterpret_cast<BYTE*>(bytes.data()), bytes.size()) != LIB3MF_OK)
        return done("unreadable package");
    if (lib3mf_model_getmeshobjects(model, &objects) != LIB3MF_OK)
        return done("no mesh objects");
    BOOL more = false;
    while (lib3mf_resourceiterator_movenext(objects, &more) == LIB3MF_OK && more) {
        PLib3MFModelResource* mesh = nullptr;
        if (lib3mf_resourceiterator_getcurrent(objects, &mesh) != LIB3MF_OK)
            return done("no current object");
        DWORD vertexCount = 0, triangleCount = 0;
        lib3mf_meshobject_getvertexcount(mesh, &vertexCount);
        lib3mf_meshobject_gettrianglecount(mesh, &triangleCount);
        std::vector<MODELMESHVERTEX> vertices(vertexCount);
        std::vector<MODELMESHTRIANGLE> triangles(triangleCount);
        if (vertexCount)
            lib3mf_meshobject_getvertices(mesh, vertices.data(), vertexCount, nullptr);
        if (triangleCount)
            lib3mf_meshobject_gettriangleindices(mesh, triangles.data(), triangleCount, nullptr);
        lib3mf_release(mesh);
        const auto base = static_cast<std::uint32_t>(s.positions.size());
        for (const auto& v : vertices)
            s.positions.push_back({v.m_fPosition[0], v.m_fPosition[1], v.m_fPosition[2]});
        for (const auto& t : triangles)
            s.addPolygon({base + t.m_nIndices[0], base + t.m_nIndices[1], base + t.m_nIndices[2]});
    }
    return done(nullptr);
}

} // namespace readback
