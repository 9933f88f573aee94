#pragma once

#include <memory>
#include <string>

#include "csg/csggroup.h"
#include "povray/povrayoptions.h"

// Reads a scene file in the POV-Ray 3.7 language into the CSG objects the
// rest of the pipeline builds trees from: a top-level union of its solids.
// Throws PovrayError ("file:line:col: message") for errors in the scene.
std::unique_ptr<CsgGroup> readPovrayScene(const std::string& path, const PovrayOptions& options);
