// libcurl opened at run time by its stable name (CMake picks this file where
// the program does not link libcurl in; curl_library_linked.cpp otherwise).
#include "internal/core/network/curl_library.hpp"
#include "internal/core/network/library_loader.hpp"

// The stable name of libcurl's shared library on the target system.
#ifndef VEXLAT_LIBCURL_FILE
#define VEXLAT_LIBCURL_FILE "libcurl.so.4"
#endif

namespace vexlat::network {

namespace {

std::unexpected<Error> loadFailure(const Error& loader) {
  return Fail("libcurl could not be loaded: " + loader.text);
}

// Looks `name` up in `library` into `function`; the loader's text when it is missing.
template <class Function>
Status find(LoadedLibrary* library, const char* name, Function& function) {
  auto found = FindFunction(library, name);
  if (!found) return std::unexpected(std::move(found.error()));
  function = reinterpret_cast<Function>(*found);
  return {};
}

Status findAll(LoadedLibrary* library, CurlLibrary& curl) {
  Status status;
  auto look = [&](const char* name, auto& function) {
    if (status) status = find(library, name, function);
  };
#define VEXLAT_CURL_LOOK_UP(member, name) look(#name, curl.member);
  VEXLAT_CURL_FUNCTIONS(VEXLAT_CURL_LOOK_UP)
#undef VEXLAT_CURL_LOOK_UP
  return status;
}

}  // namespace

Result<CurlLibrary> LoadCurlLibrary(const char* file) {
  auto library = OpenLibrary(file);
  if (!library) return loadFailure(library.error());
  CurlLibrary curl;
  if (auto found = findAll(*library, curl); !found) {
    CloseLibrary(*library);
    return loadFailure(found.error());
  }
  return curl;
}

Result<CurlLibrary> OpenCurlLibrary() { return LoadCurlLibrary(VEXLAT_LIBCURL_FILE); }

}  // namespace vexlat::network
