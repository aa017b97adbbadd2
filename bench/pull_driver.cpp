// Client side of the pull benchmark (bench/pull): writes a vexlat.json for a
// project of N languages in the given folder, pulls it from the given server
// as the pull without the interface does (with up to JOBS requests at once, 1
// unless told) and prints the pull's time and the process's peak memory.
//
//   vexlat_pull_bench <base-url> <folder> <project-id> <language-count> [<jobs>]

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/peak_rss.hpp"
#include "internal/app/heap.hpp"
#include "internal/core/service/service.hpp"

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: %s <base-url> <folder> <project-id> <language-count> [<jobs>]\n", argv[0]);
    return 2;
  }
  const int jobs = argc == 6 ? std::atoi(argv[5]) : 1;
  const std::string baseUrl = argv[1];
  const int count = std::atoi(argv[4]);
  if (chdir(argv[2]) != 0) {
    std::perror("chdir");
    return 2;
  }
  nlohmann::ordered_json languages = nlohmann::ordered_json::array();
  for (int i = 0; i < count; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "l-%03d", i);
    languages.push_back({{"code", code}, {"name", code}, {"main", i == 0}});
  }
  nlohmann::ordered_json conf = {
      {"api_key", "bench-key"},
      {"project_id", argv[3]},
      {"languages", languages},
      {"translations_path", "out/"},
      {"platform", "json"},
      {"platform_metadata", {{"code", "json"}, {"name", "JSON"}, {"default_path", "out/"}, {"has_lang_dir", false},
                             {"lang_dir_prefix", ""}, {"lang_dir_suffix", ""}, {"lang_dir_separator", ""},
                             {"lang_code_as_prefix", false}}},
  };
  std::ofstream("vexlat.json") << conf.dump(2);

  vexlat::app::KeepFreedHeap();
  const long rssBefore = PeakRssKb();
  const auto start = std::chrono::steady_clock::now();
  vexlat::service::PullOptions options;
  options.jobs = jobs;
  auto status = vexlat::service::Pull(options, {}, baseUrl);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  if (!status) {
    std::fprintf(stderr, "pull failed: %s\n", status.error().text.c_str());
    return 1;
  }
  std::printf("pull_ms=%.2f rss_before_kb=%ld peak_rss_kb=%ld\n",
              std::chrono::duration<double, std::milli>(elapsed).count(), rssBefore, PeakRssKb());
  return 0;
}
