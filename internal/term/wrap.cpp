#include "internal/term/wrap.hpp"

#include "internal/term/width.hpp"

namespace term {
namespace {

// A run of spaces or a word, as a paragraph is made of.
struct Run {
  std::vector<std::string> clusters;
  int width = 0;
  bool spaces = false;
};

std::vector<Run> runsOf(std::string_view paragraph) {
  std::vector<Run> runs;
  for (auto& cluster : SplitClusters(paragraph)) {
    const bool space = cluster == " ";
    if (runs.empty() || runs.back().spaces != space) runs.push_back(Run{{}, 0, space});
    runs.back().width += ClusterWidth(cluster);
    runs.back().clusters.push_back(std::move(cluster));
  }
  return runs;
}

std::string joined(const Run& run) {
  std::string out;
  for (const auto& cluster : run.clusters) out += cluster;
  return out;
}

void wrapParagraph(std::string_view paragraph, int width, std::vector<std::string>& lines) {
  std::string line;
  int used = 0;
  bool lineHasText = false;  // a line of nothing but leading spaces may still take a word
  const Run* pending = nullptr;  // spaces that stay only if the next word joins this line
  auto breakLine = [&] {
    lines.push_back(std::move(line));
    line.clear();
    used = 0;
    lineHasText = false;
  };
  const std::vector<Run> runs = runsOf(paragraph);
  for (const Run& run : runs) {
    if (run.spaces) {
      pending = &run;
      continue;
    }
    const int gap = pending ? pending->width : 0;
    if (used + gap + run.width <= width) {
      if (pending) line += joined(*pending);
      line += joined(run);
      used += gap + run.width;
    } else {
      if (lineHasText) {
        breakLine();
      } else {
        line.clear();  // leading spaces that leave no room for the word
        used = 0;
      }
      if (run.width <= width) {
        line = joined(run);
        used = run.width;
      } else {
        // Wider than any line: cut inside it, cluster by cluster.
        for (const auto& cluster : run.clusters) {
          const int w = ClusterWidth(cluster);
          if (used > 0 && used + w > width) breakLine();
          line += cluster;
          used += w;
        }
      }
    }
    lineHasText = true;
    pending = nullptr;
  }
  // Spaces at the paragraph's end stay when they fit: they break nothing.
  if (pending && used + pending->width <= width) line += joined(*pending);
  lines.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? nl : nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

std::vector<std::string> WrapToWidth(std::string_view text, int width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    const std::string_view paragraph = text.substr(start, nl == std::string_view::npos ? nl : nl - start);
    if (width > 0) {
      wrapParagraph(paragraph, width, lines);
    } else {
      lines.emplace_back(paragraph);
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace term
