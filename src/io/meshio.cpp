#include "io/meshio.h"

#include <cctype>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "io/ascmeshwriter.h"
#include "io/povmeshreader.h"
#include "pov/povparser.h"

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

bool hasExtension(const char* name, const char* extension)
{
    if (!name || !extension)
        return false;
    const size_t n = std::strlen(name);
    const size_t e = std::strlen(extension);
    if (n < e)
        return false;
    const char* tail = name + (n - e);
    for (size_t i = 0; i < e; ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != std::tolower(static_cast<unsigned char>(extension[i])))
            return false;
    return true;
}

std::string readTextFile(const std::string& name)
{
    // A folder opens as a stream on some systems and reports a bogus length.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name, ec))
        return std::string();
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return std::string();
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    if (length < 1)
        return std::string(); // empty, or not a regular file
    in.seekg(0, std::ios::beg);
    std::string text;
    try {
        text.resize(static_cast<size_t>(length));
    } catch (const std::exception&) {
        return std::string(); // too large to hold: treated as unreadable
    }
    in.read(text.data(), length);
    if (in.bad() || in.gcount() != length)
        return std::string();
    return text;
}

std::unique_ptr<CsgGroup> readPovScene(const std::string& name)
{
    const std::string text = readTextFile(name);
    if (text.empty()) {
        std::cerr << "*.pov file '" << name << "' not found, is empty or cannot be opened." << std::endl;
        return nullptr;
    }
    std::unique_ptr<CsgGroup> group;
    try {
        group.reset(parseScene(text.c_str(), name));
    } catch (const std::exception& e) {
        std::cerr << "exception occurred reading pov file : " << e.what() << std::endl;
    }
    if (!group) {
        std::cerr << "invalid or unreadable pov file '" << name << "' (unable to parse)." << std::endl;
        return nullptr;
    }
    return group;
}
