#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/path_elements.hpp"

namespace vexlat::file {

// `path` split into the elements the pull's guard hands to the writer.
inline std::vector<std::string> ElementsOf(std::string_view path) {
  std::vector<std::string> elements;
  for (const PathElement& e : SplitPath(path)) elements.emplace_back(e.name);
  return elements;
}

// A test that works in a fresh folder of its own, made the working folder, so
// that relative paths behave as they do for the program; removed afterwards.
class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::random_device random;
    dir_ = std::filesystem::temp_directory_path() /
           ("vexlat-test-" + std::to_string(random()) + "-" + std::to_string(random()));
    ASSERT_TRUE(std::filesystem::create_directory(dir_)) << dir_;
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::error_code ec;
    // A test may have left its folder read-only.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
  }

  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void write(const std::filesystem::path& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
  }
  // Names in `folder` that look like temporary files of either writer.
  static std::vector<std::string> leftovers(const std::filesystem::path& folder = ".") {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::string name = entry.path().filename().string();
      if (name.starts_with(".tmp-") || name.starts_with(".json-")) found.push_back(name);
    }
    return found;
  }

  std::filesystem::path previous_;
  std::filesystem::path dir_;
};

}  // namespace vexlat::file
