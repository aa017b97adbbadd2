#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexlat::domain {

// A list the service may leave out or send as null: nullopt is "never filled"
// and is written back as null, while an empty vector is written as [].
template <class T>
using List = std::optional<std::vector<T>>;

struct Language {
  std::string Code;
  std::string Name;
  bool Main = false;
};

struct Project {
  std::string Id;
  std::string Name;
  List<Language> Languages;
};

struct Platform {
  std::string Code;
  std::string Name;
  std::string DefaultPath;
  bool HasLangDir = false;
  std::string LangDirPrefix;
  std::string LangDirSuffix;
  std::string LangDirSeparator;
  bool LangCodeAsPrefix = false;
};

struct CodecFile {
  std::string Filename;
  std::string ContentType;
  std::int64_t Size = 0;
  std::string Base64;
};

struct Version {
  std::int64_t Major = 0;
  std::int64_t Minor = 0;
  std::int64_t Patch = 0;
  bool Latest = false;
  bool Mandatory = false;
  // Fills what would be tail padding: libc++ before release 18 keeps the
  // "has value" flag of std::expected<Version, ...> there and then copies the
  // whole object over it, losing the value (LLVM issue 68552; Apple's Xcode 15
  // has that libc++).
  char Unused[6] = {};
};
static_assert(sizeof(Version) == 3 * sizeof(std::int64_t) + 2 * sizeof(bool) + 6, "Version has tail padding");

// What the setup wizard learns about the user's project, fields in the order
// of the keys of "vexlat.json". The configuration store keeps one for the
// process and writes it to that file.
struct Conf {
  std::string ApiKey;
  std::string ProjectId;
  List<Language> Languages;
  std::string TranslationsPath;
  std::string Platform;
  domain::Platform PlatformMetadata;
};

}  // namespace vexlat::domain
