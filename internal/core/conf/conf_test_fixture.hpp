#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "internal/core/conf/conf.hpp"
#include "internal/core/file/scratch_folder_test.hpp"

namespace vexlat::conf {

namespace fs = std::filesystem;

// Every test runs in a fresh working directory with an empty store, as a new process would.
class ConfTest : public file::ScratchFolderTest {
 protected:
  void SetUp() override {
    file::ScratchFolderTest::SetUp();
    ResetInstanceForTesting();
  }
  void TearDown() override {
    ResetInstanceForTesting();
    file::ScratchFolderTest::TearDown();
  }
  static void writeConf(const std::string& text) { write("vexlat.json", text); }
  static std::string readConf() { return read("vexlat.json"); }
};

}  // namespace vexlat::conf
