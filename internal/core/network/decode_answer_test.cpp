#include "internal/core/network/request.hpp"

#include <gtest/gtest.h>

namespace vexlat::network {
namespace {

using Answer = std::optional<domain::CodecFile>;

// The reading itself is the domain's (json_input_test.cpp); the answer hands it the body.
TEST(DecodeAnswerTest, ReadsTheFirstValueOfTheBody) {
  std::string body = R"({"filename": "big.bin", "base64": ")" + std::string(1 << 20, 'A') + R"("} and more)";
  auto answer = DecodeAnswer<Answer>(std::move(body));
  ASSERT_TRUE(answer && *answer);
  EXPECT_EQ((*answer)->Base64, std::string(1 << 20, 'A'));
  EXPECT_EQ((*answer)->Filename, "big.bin");
}

}  // namespace
}  // namespace vexlat::network
