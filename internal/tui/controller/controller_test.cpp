/*
 * Checks which screen the interface opens with, by putting the working directory into each state
 * that matters: no vexlat.json, something by that name, or a lookup that fails. The fixture moves
 * the whole process into a temporary directory, because the file is looked up relative to the
 * current one. The screen's dynamic type gives the answer, backed by its title or message where
 * the type alone says too little.
 */
#include "internal/tui/controller/controller.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "internal/core/conf/conf.hpp"
#include "internal/tui/screens/error.hpp"
#include "internal/tui/screens/steps.hpp"
#include "internal/tui/screens/text_input_screen.hpp"
#include "internal/tui/screens/version_check.hpp"
#include "tests/support/screen_test_support.hpp"

namespace vexlat::tui::controller {
namespace {

namespace fs = std::filesystem;

// Runs each case in a fresh working directory of its own.
struct EntryScreenTest : ::testing::Test {
  // Taken when the fixture is constructed, before SetUp changes the directory, so TearDown can go
  // back.
  fs::path previous = fs::current_path();
  fs::path dir;

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vexlat-entry-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    fs::current_path(dir);
    conf::ResetInstanceForTesting();
  }
  void TearDown() override {
    fs::current_path(previous);
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
  }
};

TEST_F(EntryScreenTest, WithoutConfigurationTheWizardStarts) {
  auto screen = entryScreen();
  EXPECT_NE(dynamic_cast<screens::ApiKeyInputScreen*>(screen.get()), nullptr);
  // Every text input is one type: the title tells which step it is.
  model::Model host(std::move(screen));
  EXPECT_EQ(testsupport::Lines(host.View())[1], "  Enter your API key (required)");
}

TEST_F(EntryScreenTest, WithConfigurationTheVersionCheckStartsWithoutReadingIt) {
  // Text that would fail to parse: the version check can only come up if the content plays no
  // part.
  std::ofstream("vexlat.json") << "not json at all";
  EXPECT_NE(dynamic_cast<screens::VersionCheckScreen*>(entryScreen().get()), nullptr);
  fs::remove("vexlat.json");
  fs::create_directory("vexlat.json");
  EXPECT_NE(dynamic_cast<screens::VersionCheckScreen*>(entryScreen().get()), nullptr) << "a directory counts";
}

TEST_F(EntryScreenTest, AnUndecidableExistenceGivesTheErrorScreen) {
  fs::create_symlink("vexlat.json", "vexlat.json");  // a loop: neither there nor absent
  auto screen = entryScreen();
  auto* error = dynamic_cast<screens::ErrorScreen*>(screen.get());
  ASSERT_NE(error, nullptr);
  EXPECT_NE(error->message().find("symbolic links"), std::string::npos) << error->message();
}

TEST_F(EntryScreenTest, AnUnsearchableDirectoryGivesTheErrorScreen) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
  fs::create_directory("locked");
  fs::current_path("locked");
  chmod((dir / "locked").c_str(), 0);
  auto screen = entryScreen();
  // Leave the directory and restore its mode before asserting: a failed ASSERT returns at once,
  // and a locked directory would hinder the cleanup.
  fs::current_path(dir);
  chmod((dir / "locked").c_str(), 0700);
  auto* error = dynamic_cast<screens::ErrorScreen*>(screen.get());
  ASSERT_NE(error, nullptr);
  // The first letter is left out so that either capitalization matches.
  EXPECT_NE(error->message().find("ermission denied"), std::string::npos) << error->message();
}

}  // namespace
}  // namespace vexlat::tui::controller
