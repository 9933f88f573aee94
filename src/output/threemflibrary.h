#pragma once

#include <Model/COM/NMR_DLLInterfaces.h>

// The 3MF library, loaded the first time a package is written: most runs
// write none, and loading it (with the ZIP and crypto libraries it pulls in)
// would cost every run a few milliseconds at start.
struct ThreeMfLibrary {
    decltype(&NMR::lib3mf_createmodel) createModel;
    decltype(&NMR::lib3mf_release) release;
    decltype(&NMR::lib3mf_getlasterror) getLastError;
    decltype(&NMR::lib3mf_model_addmeshobject) addMeshObject;
    decltype(&NMR::lib3mf_object_setnameutf8) setNameUtf8;
    decltype(&NMR::lib3mf_meshobject_setgeometry) setGeometry;
    decltype(&NMR::lib3mf_model_addbuilditem) addBuildItem;
    decltype(&NMR::lib3mf_model_querywriter) queryWriter;
    decltype(&NMR::lib3mf_writer_getstreamsize) getStreamSize;
    decltype(&NMR::lib3mf_writer_writetobuffer) writeToBuffer;
};

// The library's entry points, loaded once for the process. Throws
// std::runtime_error "3MF: cannot load the 3MF library (...)" when it is not
// installed or lacks one of them.
const ThreeMfLibrary& threeMfLibrary();
