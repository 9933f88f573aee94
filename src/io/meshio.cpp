/*
 * Converts a file through a registry built afresh for each call, which is asked whether it accepts
 * the name before it reads.
 */
#include "io/meshio.h"

#include <memory>

#include "io/ascmeshwriter.h"
#include "io/povmeshreader.h"

MeshIoManager* createMeshIoManager()
{
    auto* manager = new MeshIoManager();
    manager->addReader(new PovMeshReader());
    manager->addWriter(new AscMeshWriter());
    return manager;
}

bool readMeshFile(const char* name, Mesh& mesh, MeshIoOptions& options)
{
    std::unique_ptr<MeshIoManager> manager(createMeshIoManager());
    return manager->canRead(name) && manager->read(name, mesh, options);
}
