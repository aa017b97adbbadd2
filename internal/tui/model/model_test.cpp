/*
 * Tests the host's forwarding, hand-over and exit status with probe screens that write their calls
 * and their destruction to a shared log. Comparing the whole log checks the order of events as
 * well as their presence, which is what the lifetime rule of a hand-over depends on. Each log is
 * declared before its model, so it outlives the probes, whose destructors still write to it.
 */
#include "internal/tui/model/model.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/screen_test_support.hpp"

namespace vexlat::tui::model {
namespace {

using testsupport::Key;

// A screen that records what happens to it; on "go" it hands over to `next`
// and keeps using its own members afterwards, as a real screen may.
struct Probe : Screen {
  std::string name;
  std::vector<std::string>* log;
  std::unique_ptr<Screen> next;
  Cmd initCmd;
  int status = 0;

  Probe(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
  ~Probe() override { log->push_back(name + " destroyed"); }

  Cmd Init(Model&) override {
    log->push_back(name + " init");
    return initCmd;
  }
  Cmd Update(Model& model, const Msg& msg) override {
    const auto* key = std::get_if<term::KeyMsg>(&msg);
    // Once next has been moved out, or was never set, "go" is logged as an ordinary update.
    if (key && key->name == "go" && next) {
      Cmd cmd = model.HandOver(std::move(next));
      log->push_back(name + " still alive after hand-over");  // touches this screen
      return cmd;
    }
    log->push_back(name + " update");
    return {};
  }
  std::string View(Model&) override { return name + " view"; }
  int ExitStatus() const override { return status; }
};

TEST(ModelTest, ForwardsToTheCurrentScreenAndStartsWithZeroSize) {
  std::vector<std::string> log;
  auto first = std::make_unique<Probe>("first", &log);
  // Quit serves as a marker: it is easy to tell from the empty command that the probe's Update
  // returns.
  first->initCmd = Cmd::Quit();
  Model model(std::move(first));
  EXPECT_EQ(model.Width, 0);
  EXPECT_EQ(model.Height, 0);
  EXPECT_TRUE(model.Init().IsQuit());
  EXPECT_FALSE(model.Update(Key("x")));
  EXPECT_EQ(model.View(), "first view");
  EXPECT_EQ(log, (std::vector<std::string>{"first init", "first update"}));
}

TEST(ModelTest, HandOverReturnsTheNewInitAndKeepsTheOldScreenUntilItsUpdateReturns) {
  std::vector<std::string> log;
  auto first = std::make_unique<Probe>("first", &log);
  auto second = std::make_unique<Probe>("second", &log);
  second->initCmd = Cmd::Quit();
  first->next = std::move(second);
  Model model(std::move(first));

  Cmd cmd = model.Update(Key("go"));
  EXPECT_TRUE(cmd.IsQuit()) << "the new screen's Init command comes back from the same update";
  // HandOver runs the second screen's Init at once, then the first screen's Update finishes, and
  // only then does the model destroy the first. Destroying it inside HandOver would put "first
  // destroyed" before the "still alive" entry, which would be written through a dead object.
  EXPECT_EQ(log, (std::vector<std::string>{"second init", "first still alive after hand-over", "first destroyed"}));
  EXPECT_EQ(model.View(), "second view") << "the view after the hand-over is the new screen's";

  log.clear();
  model.Update(Key("x"));
  EXPECT_EQ(log, (std::vector<std::string>{"second update"}));
}

TEST(ModelTest, TheExitStatusIsTheCurrentScreens) {
  std::vector<std::string> log;
  auto first = std::make_unique<Probe>("first", &log);
  auto failed = std::make_unique<Probe>("failed", &log);
  failed->status = 1;
  first->next = std::move(failed);
  Model model(std::move(first));
  EXPECT_EQ(model.ExitStatus(), 0);
  // The hand-over alone changes the status from 0 to 1; nothing is copied from the screen that
  // left.
  model.Update(Key("go"));
  EXPECT_EQ(model.ExitStatus(), 1);
}

}  // namespace
}  // namespace vexlat::tui::model
