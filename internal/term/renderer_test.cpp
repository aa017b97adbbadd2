/*
 * Compares the exact bytes Renderer returns for given views and window sizes, without a terminal.
 * Each test sets a size, may render an earlier frame to give the renderer something to compare
 * with, and then checks the next result. The table covers pairs of frames at one size, and the
 * separate tests cover cutting, resizing and the end of a run.
 */
#include "internal/term/renderer.hpp"

#include <gtest/gtest.h>

#include "tests/support/print_case.hpp"

namespace term {
namespace {

using vexlat::testsupport::PrintTo;

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override { renderer.Resize(10, 5); }
  Renderer renderer;
};

// One frame after another on a 10 x 5 screen: what the second costs to write.
struct FrameCase {
  const char* label;
  const char* previous;  // nullptr: the second frame is the first one drawn
  const char* next;
  const char* written;
};

class RendererFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(RendererFrames, WritesOnlyWhatChanged) {
  const auto& c = GetParam();
  Renderer renderer;
  renderer.Resize(10, 5);
  if (c.previous != nullptr) renderer.Render(c.previous);
  EXPECT_EQ(renderer.Render(c.next), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Renderer, RendererFrames,
    ::testing::Values(
        FrameCase{"FirstFrameWritesEveryLine", nullptr, "ab\ncd", "\rab\x1b[K\r\ncd\x1b[K\r"},
        FrameCase{"UnchangedFrameWritesNothing", "ab\ncd", "ab\ncd", ""},
        FrameCase{"OnlyChangedLinesAreWritten", "ab\ncd\nef", "ab\nXY\nef", "\r\x1b[2A\r\nXY\x1b[K\r\n\r"},
        FrameCase{"ShrinkingFrameClearsWhatItLeaves", "ab\ncd\nef", "ab", "\r\x1b[2A\r\n\x1b[J\x1b[A\r"},
        FrameCase{"GrowingFrameAddsLines", "ab", "ab\ncd", "\r\r\ncd\x1b[K\r"}),
    vexlat::testsupport::CaseLabel{});

TEST_F(RendererTest, LinesAreCutAtTheWidthNeverWrapped) {
  // A full-width line gets no erase: at the last column it would eat the last character.
  EXPECT_EQ(renderer.Render("0123456789abc\n\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"),
            "\r0123456789\r\n\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\r");
  Renderer narrow;
  // "a" takes 1 column and the first wide character 2, which fills all 3; the second is dropped
  // whole. Height 0 leaves the number of lines unlimited.
  narrow.Resize(3, 0);
  EXPECT_EQ(narrow.Render("a\xE6\x97\xA5\xE6\x9C\xAC"), "\ra\xE6\x97\xA5\r");
}

TEST_F(RendererTest, EscapesDoNotCountTowardsTheWidth) {
  // The reset after the cut text must survive, or bold would run on into later output.
  EXPECT_EQ(renderer.Render("\x1b[1m0123456789xyz\x1b[0m"), "\r\x1b[1m0123456789\x1b[0m\r");
}

TEST_F(RendererTest, TallFrameLosesLinesFromTheTop) {
  renderer.Resize(10, 2);
  EXPECT_EQ(renderer.Render("1\n2\n3"), "\r2\x1b[K\r\n3\x1b[K\r");
}

TEST_F(RendererTest, ResizeRepaintsEverything) {
  renderer.Render("ab\ncd");
  renderer.Resize(20, 5);
  EXPECT_EQ(renderer.Render("ab\ncd"), "\r\x1b[1A\x1b[Jab\x1b[K\r\ncd\x1b[K\r");
  renderer.Resize(20, 5);  // same size: nothing to do
  EXPECT_EQ(renderer.Render("ab\ncd"), "");
}

TEST_F(RendererTest, FinishErasesTheLastLine) {
  // Before any frame there is no line to erase.
  EXPECT_EQ(renderer.Finish(), "");
  renderer.Render("ab\n");
  EXPECT_EQ(renderer.Finish(), "\r\x1b[2K");
}

TEST(Renderer, UnknownWidthCutsNothing) {
  Renderer renderer;
  std::string longLine(300, 'x');
  EXPECT_EQ(renderer.Render(longLine + "\r\nb"), "\r" + longLine + "\x1b[K\r\nb\x1b[K\r");
}

}  // namespace
}  // namespace term
