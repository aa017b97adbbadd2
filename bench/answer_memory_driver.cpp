// Client side of the answer memory benchmark (bench/answer_memory): reads a
// saved answer body from a file, decodes it as one kind of answer the way a
// request does, and prints the process's peak memory before and after.
//
//   vexlat_answer_memory_bench <version|projects|platforms|export> <body-file> [times]
//
// With `times`, the body is decoded that many times, each from a fresh copy
// (bench/json_reader times small answers this way).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/peak_rss.hpp"
#include "internal/core/network/request.hpp"

namespace {

template <class T>
std::string decode(std::string&& body) {
  auto value = vexlat::network::DecodeAnswer<T>(std::move(body));
  return value ? "ok" : value.error().text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s <version|projects|platforms|export> <body-file> [times]\n", argv[0]);
    return 2;
  }
  const std::string_view kind = argv[1];
  // Read at its exact size, so that the peak before decoding is the body itself
  // and not the doubling of a growing string.
  std::ifstream in(argv[2], std::ios::binary | std::ios::ate);
  std::string body(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0).read(body.data(), static_cast<std::streamsize>(body.size()));
  const size_t size = body.size();
  const int times = argc == 4 ? std::atoi(argv[3]) : 1;
  const long rssBefore = PeakRssKb();
  std::string result;
  std::chrono::steady_clock::duration elapsed{};
  for (int i = 0; i < times; ++i) {
    std::string given = times == 1 ? std::move(body) : body;
    const auto start = std::chrono::steady_clock::now();
    if (kind == "version") {
      result = decode<vexlat::domain::Version>(std::move(given));
    } else if (kind == "projects") {
      result = decode<std::vector<vexlat::domain::Project>>(std::move(given));
    } else if (kind == "platforms") {
      result = decode<std::vector<vexlat::domain::Platform>>(std::move(given));
    } else if (kind == "export") {
      result = decode<std::optional<vexlat::domain::CodecFile>>(std::move(given));
    } else {
      std::fprintf(stderr, "unknown kind %s\n", argv[1]);
      return 2;
    }
    elapsed += std::chrono::steady_clock::now() - start;
  }
  std::printf("body_bytes=%zu decode_ms=%.1f rss_before_kb=%ld peak_rss_kb=%ld result_bytes=%zu\n", size,
              std::chrono::duration<double, std::milli>(elapsed).count(), rssBefore, PeakRssKb(), result.size());
  std::printf("result=%.200s\n", result.c_str());
  return 0;
}
