// The conversion of one scene: parse, build the CSG tree, write it as OBJ
// beside the input (its clean surface with options.clean), hand its triangles to the caller, report the times. Any
// failure after the parse comes out as "CSG read error:" and its cause.
#include "io/povmeshreader.h"

#include <exception>
#include <iostream>
#include <stdexcept>

#include "csg/csgtime.h"
#include "output/cleanoutput.h"
#include "output/polygonextraction.h"
#include "pov/povparser.h"
#include "util/fileutil.h"
#include "util/formatstring.h"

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

bool PovMeshReader::canRead(const char* name)
{
    return hasExtension(name, ".pov");
}

std::string objOutputName(const std::string& inputName)
{
    if (inputName.size() > 4 && hasExtension(inputName.c_str(), ".pov"))
        return inputName.substr(0, inputName.size() - 4) + ".obj";
    return inputName + ".obj";
}

bool PovMeshReader::read(const char* name, Mesh& mesh, MeshIoOptions& options)
{
    std::unique_ptr<CsgGroup> group = readPovScene(name ? name : "");
    if (!group)
        return false;

    CsgTime times;
    Mesh().swap(mesh);

    try {
        SpaceNodePtr tree = group->build(&times);
        const std::string outputName = objOutputName(name);
        if (options.clean) {
            writeCleanTreeAsObj(tree, outputName, mesh);
        } else {
            writeTreeAsObj(tree, outputName);
            if (tree)
                appendTreeToMesh(tree, mesh);
        }
    } catch (const std::exception& e) {
        throw std::runtime_error(formatString("CSG read error:\n%s", e.what()));
    } catch (...) {
        throw std::runtime_error("CSG read error: no further information available.");
    }

    times.report(std::cout);
    return true;
}
