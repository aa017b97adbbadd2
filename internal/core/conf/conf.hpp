#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "internal/core/domain/records.hpp"
#include "internal/core/error.hpp"

namespace vexlat::conf {

// The configuration record (its fields and JSON form are domain::Conf's) with
// the one operation that needs the file.
struct Conf : domain::Conf {
  // Writes this record to "vexlat.json" in the working directory.
  Status SaveToFile() const;
};

struct ConfError {
  std::int64_t Code = 0;
  std::string Message;
  std::string Error() const;  // "%d - %s"
};

Result<bool> ConfExists();
Result<Conf> ConfFromFile();

// The process-wide record: filled once (from the file, or empty when there is
// none) and kept until the process ends. The pointer stays valid for good.
Result<Conf*> Instance();

// The key the record holds, without reading the file: empty until the record
// is made (by Instance or a setter). For the printer's secrets, which must not
// wait on a file.
std::string LoadedApiKey();

void SetApiKey(std::string value);
void SetProjectId(std::string value);
void SetTranslationsPath(std::string value);
void SetPlatform(std::string value);
void SetLanguages(domain::List<domain::Language> value);
void SetPlatformMetadata(domain::Platform value);

// Tests only: empties the slot so each test starts as a new process would.
void ResetInstanceForTesting();

}  // namespace vexlat::conf
