/*
 * Replays scripted pulls through PullOrder and checks what it releases after every event. Each
 * case pairs a list of events with the indices expected back, and one loop feeds them to a fresh
 * PullOrder, so no state passes between cases. The released files are compared as text, and the
 * failure is checked once the events have run out. No request, file or clock is involved, so the
 * outcome depends only on the order of the events.
 */
#include "internal/core/service/pull_order.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexlat::service {
namespace {

// One event of a pull, as the loop reports it: a file written ('w'), a
// language failed ('f'), or the end ('e': nothing more will be done).
struct Event {
  // An 'e' event is written without an index, which then stays 0 and is not read.
  char kind;
  std::size_t index = 0;
};

struct Case {
  const char* label;
  std::size_t count;
  // Runs in step with `told`: the text at position i is what the event at position i releases.
  std::vector<Event> events;
  // What is told after each event, in turn ("" when nothing), as "0 2 3".
  std::vector<std::string> told;
  // The index whose error is the pull's, or -1 for none.
  int failure;
};

// A path that does not belong to its index replaces the whole text with a message, so the
// comparison fails and shows which file was mixed up.
std::string shown(const std::vector<PullOrder::Told>& told) {
  std::string text;
  for (const auto& file : told) {
    if (file.path != "file" + std::to_string(file.index)) return "wrong path for " + std::to_string(file.index);
    text += (text.empty() ? "" : " ") + std::to_string(file.index);
  }
  return text;
}

TEST(PullOrderTest, FilesAreToldInTheListsOrderOnceAndTheFirstFailureInThatOrderIsThePulls) {
  // In the case with five languages, 2 fails and then 3 and 1 are written, but nothing is told
  // because 0 is still open. Writing 0 releases 0 and 1, passes over the failed 2 and goes on to
  // 3, hence "0 1 3".
  const Case cases[] = {
      {"in order", 3, {{'w', 0}, {'w', 1}, {'w', 2}, {'e'}}, {"0", "1", "2", ""}, -1},
      {"the last ends first: all wait for the first",
       3,
       {{'w', 2}, {'w', 1}, {'w', 0}, {'e'}},
       {"", "", "0 1 2", ""},
       -1},
      {"a gap holds back what follows it", 4, {{'w', 0}, {'w', 2}, {'w', 3}, {'w', 1}}, {"0", "", "", "1 2 3"}, -1},
      {"a failure is done: the files after it are told past it",
       4,
       {{'w', 0}, {'f', 1}, {'w', 2}, {'w', 3}, {'e'}},
       {"0", "", "2", "3", ""},
       1},
      {"files written while a failure is known are still told, in order",
       5,
       {{'f', 2}, {'w', 3}, {'w', 1}, {'w', 0}, {'e'}},
       {"", "", "", "0 1 3", ""},
       2},
      {"the first failure in the list's order, not in time",
       4,
       {{'f', 3}, {'w', 0}, {'f', 1}, {'e'}},
       {"", "0", "", ""},
       1},
      {"languages never requested are passed over at the end",
       5,
       {{'w', 1}, {'f', 0}, {'w', 3}, {'e'}},
       {"", "1", "", "3"},
       0},
      {"a told file that then fails keeps its line and gives the error",
       2,
       {{'w', 0}, {'f', 0}, {'w', 1}, {'e'}},
       {"0", "", "1", ""},
       0},
      {"nothing at all", 0, {{'e'}}, {""}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The loop reads `told` by the event's position, so a row of unequal lengths must stop here.
    ASSERT_EQ(c.events.size(), c.told.size());
    PullOrder order(c.count);
    for (std::size_t i = 0; i < c.events.size(); ++i) {
      const Event& event = c.events[i];
      if (event.kind == 'w') order.Written(event.index, "file" + std::to_string(event.index));
      if (event.kind == 'f') order.Failed(event.index, Error{"error of " + std::to_string(event.index)});
      // Release stops at the first language that is still open, while ReleaseRest passes over it.
      // With 0 failed, 1 and 3 written and 2 never requested, 3 comes out only at 'e'.
      const auto told = event.kind == 'e' ? order.ReleaseRest() : order.Release();
      EXPECT_EQ(shown(told), c.told[i]) << "after event " << i;
    }
    EXPECT_EQ(order.HasFailed(), c.failure >= 0);
    const auto failure = order.FirstFailure();
    // Both sides fall back to "none", so a missing failure compares as text and is never
    // dereferenced.
    EXPECT_EQ(failure ? failure->text : "none", c.failure >= 0 ? "error of " + std::to_string(c.failure) : "none");
    const auto index = order.FirstFailedIndex();
    EXPECT_EQ(index ? static_cast<int>(*index) : -1, c.failure);
  }
}

}  // namespace
}  // namespace vexlat::service
