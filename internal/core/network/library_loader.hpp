#pragma once

#include "internal/core/error.hpp"

// Opening a shared library at run time and finding its functions: dlopen on
// POSIX, LoadLibraryExW on Windows (one file per system, chosen by CMake).
namespace vexlat::network {

// An open library; never closed by its users except through CloseLibrary.
struct LoadedLibrary;

// Any function's address, to be cast to its real type by the caller.
using AnyFunction = void (*)();

// Opens `file` (UTF-8). A bare name is looked for where the system keeps
// libraries; on Windows only the program's own folder and the system folder,
// never the working folder. Fails with the loader's text naming the file.
Result<LoadedLibrary*> OpenLibrary(const char* file);

// The function `name` of `library`; fails with the loader's text naming it.
Result<AnyFunction> FindFunction(LoadedLibrary* library, const char* name);

void CloseLibrary(LoadedLibrary* library);

}  // namespace vexlat::network
