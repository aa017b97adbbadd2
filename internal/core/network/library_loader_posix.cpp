// Libraries through the POSIX run-time loader (CMake picks this file; Windows
// gets a sibling).
#include <dlfcn.h>

#include <string>

#include "internal/core/network/library_loader.hpp"

namespace vexlat::network {
namespace {

std::unexpected<Error> loaderError(const char* fallback) {
  const char* text = dlerror();
  return Fail(text != nullptr ? text : fallback);
}

}  // namespace

Result<LoadedLibrary*> OpenLibrary(const char* file) {
  // RTLD_NOW: a dependency that cannot be resolved fails here, not mid-request.
  void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return loaderError("unknown error");
  return static_cast<LoadedLibrary*>(library);
}

Result<AnyFunction> FindFunction(LoadedLibrary* library, const char* name) {
  dlerror();  // clear an earlier, unrelated error
  void* symbol = dlsym(library, name);
  if (symbol == nullptr) return loaderError((std::string("no function ") + name).c_str());
  // POSIX guarantees that a function's address survives the trip through void*.
  return reinterpret_cast<AnyFunction>(symbol);
}

void CloseLibrary(LoadedLibrary* library) { dlclose(library); }

}  // namespace vexlat::network
