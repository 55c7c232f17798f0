/*
 * Wraps dlopen in an owning object whose destructor calls dlclose, so addresses got from Find must
 * not be used once it is gone.
 */
#include "engine/SharedLibrary.hpp"

#include <dlfcn.h>

namespace engine {

std::unique_ptr<SharedLibrary> SharedLibrary::Open(const std::string& file, std::string& error) {
    dlerror();
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = file + " could not be loaded: " + (why ? why : "unknown error");
        return nullptr;
    }
    return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle, file));
}

SharedLibrary::~SharedLibrary() { dlclose(handle_); }

void* SharedLibrary::Find(const char* name, std::string& error) const {
    // Drops an error left by an earlier call, so the text read below belongs to this lookup.
    dlerror();
    void* p = dlsym(handle_, name);
    if (!p) {
        const char* why = dlerror();
        error = file_ + " has no " + name + (why ? std::string(" (") + why + ")" : std::string());
    }
    return p;
}

}  // namespace engine
