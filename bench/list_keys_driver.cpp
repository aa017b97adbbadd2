// Client side of the list key benchmark (bench/list_keys): the cost of one key
// press on the project list (the screen's Update, its View and the renderer's
// bytes) in a terminal of 100 x 15, where a long list shows 8 rows, for lists
// of several sizes, measured in interleaved rounds; prints the best round of
// each size.
//
//   vexlat_list_keys_bench <keys per round> <rounds> <rows>...

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "internal/term/renderer.hpp"
#include "internal/tui/model/model.hpp"
#include "internal/tui/screens/list_screen.hpp"
#include "internal/tui/screens/steps.hpp"

namespace {

using namespace vexlat;

constexpr int kWidth = 100;
constexpr int kHeight = 15;

// A project list on screen with `rows` projects, as after its answer arrived.
struct OnScreen {
  tui::model::Model model{tui::screens::NewProjectListScreen()};
  term::Renderer renderer;

  explicit OnScreen(std::size_t rows) {
    tui::model::projectsLoadedMsg loaded;
    loaded.projects.reserve(rows);
    for (std::size_t i = 0; i < rows; ++i)
      loaded.projects.push_back({"prj-" + std::to_string(i), "Project number " + std::to_string(i), std::nullopt});
    model.Update(tui::model::Msg{std::move(loaded)});
    model.Update(tui::model::Msg{term::WindowSizeMsg{kWidth, kHeight}});
    renderer.Resize(kWidth, kHeight);
    renderer.Render(model.View());
  }

  // Seconds per key over `keys` presses of "j", "j", "k" (down twice, up once).
  double perKey(int keys, std::size_t& bytes) {
    static const char* const kKeys[] = {"j", "j", "k"};
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < keys; ++i) {
      model.Update(tui::model::Msg{term::KeyMsg{kKeys[i % 3]}});
      bytes += renderer.Render(model.View()).size();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / keys;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <keys per round> <rounds> <rows>...\n", argv[0]);
    return 2;
  }
  const int keys = std::atoi(argv[1]);
  const int rounds = std::atoi(argv[2]);
  std::vector<std::unique_ptr<OnScreen>> lists;
  std::vector<double> best;
  for (int i = 3; i < argc; ++i) {
    lists.push_back(std::make_unique<OnScreen>(static_cast<std::size_t>(std::atol(argv[i]))));
    best.push_back(1e9);
  }
  std::size_t bytes = 0;
  for (int round = 0; round < rounds; ++round)
    for (std::size_t i = 0; i < lists.size(); ++i) best[i] = std::min(best[i], lists[i]->perKey(keys, bytes));
  for (std::size_t i = 0; i < lists.size(); ++i)
    std::printf("rows=%s per_key_us=%.2f\n", argv[3 + i], best[i] * 1e6);
  std::printf("bytes_written=%zu\n", bytes);
  return 0;
}
