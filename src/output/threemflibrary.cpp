/*
 * Opens lib3MF at run time and looks up its functions by name. threeMfLibrary() runs load() once
 * and keeps the outcome, a failure included, so later calls raise the same error without another
 * attempt.
 */
#include "output/threemflibrary.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace {

struct Loaded {
    ThreeMfLibrary library{};
    std::string error; // empty once every entry point is there
};

template <class F>
bool resolve(void* handle, const char* name, F& entry, std::string& error)
{
    entry = reinterpret_cast<F>(dlsym(handle, name));
    // Only the first missing name is kept; load() still goes through the remaining ones.
    if (entry == nullptr && error.empty())
        error = std::string("no ") + name;
    return entry != nullptr;
}

Loaded load()
{
    Loaded l;
    void* handle = nullptr;
    for (const char* name : {"lib3MF.so.1", "lib3MF.so"}) {
        // RTLD_NOW makes a library with unresolved functions fail here and not in the middle of
        // writing a package; RTLD_LOCAL keeps its symbols from serving libraries loaded later.
        handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr)
            break;
    }
    if (handle == nullptr) {
        // dlerror tells of the latest failure, so the message concerns the second name tried.
        const char* why = dlerror();
        l.error = why ? why : "lib3MF.so.1 not found";
        return l;
    }
    // Kept loaded for the rest of the process.
    ThreeMfLibrary& f = l.library;
    resolve(handle, "lib3mf_createmodel", f.createModel, l.error);
    resolve(handle, "lib3mf_release", f.release, l.error);
    resolve(handle, "lib3mf_getlasterror", f.getLastError, l.error);
    resolve(handle, "lib3mf_model_addmeshobject", f.addMeshObject, l.error);
    resolve(handle, "lib3mf_object_setnameutf8", f.setNameUtf8, l.error);
    resolve(handle, "lib3mf_meshobject_setgeometry", f.setGeometry, l.error);
    resolve(handle, "lib3mf_model_addbuilditem", f.addBuildItem, l.error);
    resolve(handle, "lib3mf_model_querywriter", f.queryWriter, l.error);
    resolve(handle, "lib3mf_writer_getstreamsize", f.getStreamSize, l.error);
    resolve(handle, "lib3mf_writer_writetobuffer", f.writeToBuffer, l.error);
    return l;
}

} // namespace

const ThreeMfLibrary& threeMfLibrary()
{
    static const Loaded loaded = load();
    // Raised outside load(), so the static is already initialised and the stored error is reused.
    if (!loaded.error.empty())
        throw std::runtime_error("3MF: cannot load the 3MF library (" + loaded.error + ")");
    return loaded.library;
}
