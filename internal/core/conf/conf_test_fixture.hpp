#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "internal/core/conf/conf.hpp"

namespace vexlat::conf {

namespace fs = std::filesystem;

// Every test runs in a fresh working directory with an empty store, as a new process would.
class ConfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("vexlat-conf-" + std::to_string(random()) + std::to_string(random()));
    ASSERT_TRUE(fs::create_directory(dir_)) << dir_;
    fs::current_path(dir_);
    ResetInstanceForTesting();
  }
  void TearDown() override {
    ResetInstanceForTesting();
    fs::current_path(previous_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  static void writeConf(const std::string& text) { std::ofstream("vexlat.json", std::ios::binary) << text; }
  static std::string readConf() {
    std::ifstream in("vexlat.json", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path previous_;
  fs::path dir_;
};

}  // namespace vexlat::conf
