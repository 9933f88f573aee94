/*
 * Copies the mesh into the library's vertex and triangle arrays, builds a model from them and has
 * the library write the package into a string. Each library call goes through check, which turns a
 * failure into an exception, and the Handle objects then release whatever had been created. The
 * order is fixed by what each call needs: model, mesh object, geometry, build item, writer.
 */
#include "output/threemfwriter.h"

#include <stdexcept>
#include <vector>

#include "output/meshloops.h"
#include "output/outputfile.h"
#include "output/threemflibrary.h"

using namespace NMR;

namespace {

// Releases a library object when it goes.
class Handle {
public:
    Handle() = default;
    ~Handle()
    {
        // A non-null p was filled in by the library, so its entry points are loaded by now and
        // threeMfLibrary() does not throw from this destructor.
        if (p)
            threeMfLibrary().release(p);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    PLib3MFBase* p = nullptr;
};

// owner is the object asked for the library's message. It is null while the model is being
// created, as there is no object to ask yet, and the error then names the step alone.
void check(LIB3MFRESULT result, PLib3MFBase* owner, const char* step)
{
    if (result == LIB3MF_OK)
        return;
    DWORD code = 0;
    LPCSTR message = nullptr;
    std::string text = std::string("3MF: ") + step + " failed";
    if (owner && threeMfLibrary().getLastError(owner, &code, &message) == LIB3MF_OK && message && *message)
        text += std::string(": ") + message;
    throw std::runtime_error(text);
}

} // namespace

std::string threeMfBytes(const IndexedMesh& mesh)
{
    std::vector<MODELMESHVERTEX> vertices(mesh.positions.size());
    for (std::size_t i = 0; i < mesh.positions.size(); ++i)
        for (int k = 0; k < 3; ++k)
            vertices[i].m_fPosition[k] = mesh.positions[i][k];
    std::vector<MODELMESHTRIANGLE> triangles;
    // The library takes no null arrays, even empty ones.
    vertices.reserve(1);
    // data() of an empty vector that never allocated may be null, hence room for one element.
    triangles.reserve(1);
    forEachTriangle(mesh, [&](std::uint32_t, const MeshTriangle& t) {
        triangles.push_back({{t[0], t[1], t[2]}});
    });

    const ThreeMfLibrary& lib = threeMfLibrary();
    Handle model, object, item, writer;
    check(lib.createModel(&model.p), nullptr, "creating the model");
    check(lib.addMeshObject(model.p, &object.p), model.p, "adding the mesh");
    check(lib.setNameUtf8(object.p, "facetforge"), object.p, "naming the mesh");
    check(lib.setGeometry(object.p, vertices.data(), static_cast<DWORD>(vertices.size()),
                                        triangles.data(), static_cast<DWORD>(triangles.size())),
          object.p, "storing the mesh");
    check(lib.addBuildItem(model.p, object.p, nullptr, &item.p), model.p, "placing the mesh");
    check(lib.queryWriter(model.p, "3mf", &writer.p), model.p, "creating the writer");
    ULONG64 size = 0;
    // The caller supplies the buffer, so the size is asked for before the string is made.
    check(lib.getStreamSize(writer.p, &size), writer.p, "sizing the package");
    std::string bytes(size, '\0');
    check(lib.writeToBuffer(writer.p, reinterpret_cast<BYTE*>(bytes.data()), size), writer.p,
          "writing the package");
    return bytes;
}

void writeThreeMfFile(const std::string& path, const IndexedMesh& mesh)
{
    // The package is complete before the output file is opened, so a mesh the library refuses
    // leaves the target untouched.
    writeOutputFile(path, threeMfBytes(mesh));
}
