// The body's buffer: reserved once from an announced length, then grown by a
// quarter at a time, never doubled.
#include "internal/core/network/answer_body.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexlat::network {
namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

TEST(AnswerBodyTest, ReservesTheAnnouncedLengthOnlyForABodySentAsIs) {
  const struct {
    std::int64_t contentLength;
    bool encoded;
    std::size_t reserve;
  } rows[] = {
      {-1, false, 0},                             // no length
      {0, false, 0},                              //
      {70'000, false, 70'000},                    // exactly the length
      {std::int64_t{1} << 30, false, 128 * MiB},  // at most 128 MiB
      {70'000, true, 0},                          // the encoded length says nothing of the body
  };
  for (const auto& row : rows) {
    EXPECT_EQ(InitialBodyReserve(row.contentLength, row.encoded), row.reserve)
        << row.contentLength << (row.encoded ? " encoded" : "");
  }
}

// Appends `total` bytes in libcurl's 16 KiB pieces to a body with `reserve`
// reserved; returns each capacity the body had, in order.
std::vector<std::size_t> capacitiesWhileAppending(std::size_t reserve, std::size_t total, std::size_t maxBody,
                                                  std::string& body) {
  body.reserve(reserve);
  std::vector<std::size_t> capacities = {body.capacity()};
  const std::string piece(16 * 1024, 'x');
  for (std::size_t sent = 0; sent < total; sent += piece.size()) {
    AppendToBody(body, std::string_view(piece).substr(0, std::min(piece.size(), total - sent)), maxBody);
    if (body.capacity() != capacities.back()) capacities.push_back(body.capacity());
  }
  return capacities;
}

TEST(AnswerBodyTest, GrowsByAQuarterAtATimeAndNeverPastTheBound) {
  const struct {
    const char* name;
    std::size_t reserve, total, maxBody;
  } rows[] = {
      {"no length", 0, 40 * MiB, 1024 * MiB},
      {"beyond the reserved 128 MiB's stand-in", 4 * MiB, 20 * MiB, 1024 * MiB},
      {"up to the bound", 0, 16 * MiB, 16 * MiB},
  };
  for (const auto& row : rows) {
    std::string body;
    const auto capacities = capacitiesWhileAppending(row.reserve, row.total, row.maxBody, body);
    ASSERT_EQ(body.size(), row.total) << row.name;
    EXPECT_EQ(body.find_first_not_of('x'), std::string::npos) << row.name;
    for (std::size_t i = 1; i < capacities.size(); ++i) {
      if (capacities[i - 1] < 64 * 1024) continue;  // the first step is to 64 KiB
      // libc++ rounds a reservation up to its 16-byte steps.
      EXPECT_LE(capacities[i], capacities[i - 1] + capacities[i - 1] / 4 + 16)
          << row.name << ": from " << capacities[i - 1] << " to " << capacities[i];
    }
    EXPECT_LE(capacities.back(), row.maxBody + 16) << row.name;
    EXPECT_LE(capacities.back(), row.total + row.total / 4 + 64 * 1024) << row.name << ": at most a quarter unused";
  }
}

TEST(AnswerBodyTest, ABodyOfTheAnnouncedLengthNeverGrows) {
  std::string body;
  const auto capacities = capacitiesWhileAppending(InitialBodyReserve(3 * MiB + 5, false), 3 * MiB + 5, 16 * MiB, body);
  EXPECT_EQ(capacities.size(), 1u) << "reserved once, never grown";
  EXPECT_EQ(body.size(), 3 * MiB + 5);
}

}  // namespace
}  // namespace vexlat::network
