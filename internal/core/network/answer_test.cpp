#include "internal/core/network/answer.hpp"

#include <gtest/gtest.h>

namespace vexlat::network {
namespace {

using Answer = std::optional<domain::CodecFile>;

// The reading itself is the domain's (json_take_test.cpp); the answer hands it the body.
TEST(DecodeAnswerTest, MovesTheLongTextOutOfTheBodysBuffer) {
  std::string body = R"({"filename": "big.bin", "base64": ")" + std::string(1 << 20, 'A') + R"("})";
  const char* buffer = body.data();
  auto answer = DecodeAnswer<Answer>(std::move(body));
  ASSERT_TRUE(answer && *answer);
  EXPECT_EQ((*answer)->Base64.size(), std::size_t{1} << 20);
  EXPECT_EQ((*answer)->Base64.data(), buffer) << "the text was copied instead of moved";
}

}  // namespace
}  // namespace vexlat::network
