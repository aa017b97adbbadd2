// The CA options from SSL_CERT_FILE and SSL_CERT_DIR: what is named replaces the
// system's whole store, for the service and an https proxy alike.
#include "internal/core/network/trust_store.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace vexlat::network {
namespace {

// option -> value ("" for null: the built-in default cleared).
using Options = std::map<CURLoption, std::string>;

// Makes the list comparable whatever its order. A map would silently keep the last of two values
// for one option, hence the check for duplicates before each store.
Options asMap(const std::vector<CaSetting>& settings) {
  Options options;
  for (const auto& setting : settings) {
    EXPECT_FALSE(options.contains(setting.option)) << "set twice: " << setting.option;
    // A null value becomes "", which stays distinct from an option that was never set: that one
    // has no entry in the map at all.
    options[setting.option] = setting.value == nullptr ? "" : setting.value;
  }
  return options;
}

// Each row gives the two values as the environment would, and the complete set of options
// expected, so an option too many fails as surely as a missing one.
TEST(TrustStoreTest, WhatTheEnvironmentNamesIsTheWholeStore) {
  const struct {
    const char* name;
    const char* file;
    const char* folder;
    bool readsFolders;
    // An empty map means that no option is set, which leaves libcurl's defaults alone; an entry
    // with "" means that the default is cleared.
    Options expected;
  } rows[] = {
      {"neither: the system's store", nullptr, nullptr, true, {}},
      {"empty is unset", "", "", true, {}},
      {"a file alone clears the folder",
       "/ca.pem",
       nullptr,
       true,
       {{CURLOPT_CAINFO, "/ca.pem"}, {CURLOPT_PROXY_CAINFO, "/ca.pem"}, {CURLOPT_CAPATH, ""},
        {CURLOPT_PROXY_CAPATH, ""}}},
      {"a folder alone clears the file",
       "",
       "/certs",
       true,
       {{CURLOPT_CAINFO, ""}, {CURLOPT_PROXY_CAINFO, ""}, {CURLOPT_CAPATH, "/certs"},
        {CURLOPT_PROXY_CAPATH, "/certs"}}},
      {"both",
       "/ca.pem",
       "/certs",
       true,
       {{CURLOPT_CAINFO, "/ca.pem"}, {CURLOPT_PROXY_CAINFO, "/ca.pem"}, {CURLOPT_CAPATH, "/certs"},
        {CURLOPT_PROXY_CAPATH, "/certs"}}},
      // Schannel: no folder option at all, which libcurl would refuse.
      {"no folders: a file", "/ca.pem", "/certs", false,
       {{CURLOPT_CAINFO, "/ca.pem"}, {CURLOPT_PROXY_CAINFO, "/ca.pem"}}},
      {"no folders: a folder alone is ignored", nullptr, "/certs", false, {}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(asMap(TrustStoreSettings(row.file, row.folder, row.readsFolders)), row.expected) << row.name;
  }
}

// Uses the real lists of places with a made-up file system, so the outcome does not depend on the
// machine running the test. The paths are spelled out again here, so a changed entry in the lists
// shows up as a failure.
TEST(TrustStoreTest, ProbesTheDistributionsPlacesInOrder) {
  const std::string debian = "/etc/ssl/certs/ca-certificates.crt";
  const std::string rhel = "/etc/pki/tls/certs/ca-bundle.crt";
  const std::string rhelExtracted = "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem";
  const std::string suse = "/etc/ssl/ca-bundle.pem";
  const std::string alpine = "/etc/ssl/cert.pem";
  const std::string folder = "/etc/ssl/certs";
  // The options for one file and one folder, "" standing for the kind that was not found. Even a
  // file alone gives four entries, as the probe always asks for folder options too.
  auto both = [](const std::string& file, const std::string& folderPath) {
    return Options{{CURLOPT_CAINFO, file},
                   {CURLOPT_PROXY_CAINFO, file},
                   {CURLOPT_CAPATH, folderPath},
                   {CURLOPT_PROXY_CAPATH, folderPath}};
  };
  const struct {
    const char* name;
    // For RHEL both bundles exist and the one listed earlier must win.
    std::set<std::string> files, folders;  // what exists
    Options expected;
  } rows[] = {
      {"Debian, Ubuntu", {debian}, {folder}, both(debian, folder)},
      {"RHEL, Fedora", {rhel, rhelExtracted}, {}, both(rhel, "")},
      {"RHEL's extracted bundle alone", {rhelExtracted}, {}, both(rhelExtracted, "")},
      {"SUSE", {suse}, {folder}, both(suse, folder)},
      {"Alpine without ca-certificates", {alpine}, {}, both(alpine, "")},
      {"Alpine with it: the Debian name comes first", {debian, alpine}, {folder}, both(debian, folder)},
      {"a folder alone", {}, {folder}, both("", folder)},
      {"nothing: libcurl trusts nothing", {}, {}, {}},
      // A file where a folder is looked for, or the other way round, is not taken.
      {"wrong kinds", {folder}, {debian}, {}},
  };
  for (const auto& row : rows) {
    // Files and folders are looked up in separate sets, so a path present as the wrong kind counts
    // as missing.
    auto exists = [&](const char* path, bool isFolder) {
      return (isFolder ? row.folders : row.files).contains(path);
    };
    EXPECT_EQ(asMap(ProbedSystemStore(kSystemCaFiles, kSystemCaFolders, exists)), row.expected) << row.name;
  }
}

}  // namespace
}  // namespace vexlat::network
