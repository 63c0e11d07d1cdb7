#include "meet/input_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvik::meet {
namespace {
namespace input_lines_test {

std::vector<std::string> linesOf(const std::vector<std::string>& chunks, size_t maxLine = 16) {
  InputLines lines(maxLine);
  std::vector<std::string> out;
  auto keep = [&](const std::string& line) { out.push_back(line); };
  for (const auto& c : chunks) lines.feed(c.data(), c.size(), keep);
  lines.finish(keep);
  return out;
}

TEST(InputLinesTest, CutsLinesAcrossReadsAndDropsOverlongOnes) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"one read", {"pause\nresume\n"}, {"pause", "resume"}},
      {"split inside a line", {"pa", "use\nst", "op\n"}, {"pause", "stop"}},
      {"empty lines", {"\n\nstop\n"}, {"", "", "stop"}},
      {"last line without line end", {"pause\nstop"}, {"pause", "stop"}},
      {"exactly the limit", {std::string(16, 'x') + "\n"}, {std::string(16, 'x')}},
      {"one byte over, then a command", {std::string(17, 'x') + "\nstop\n"}, {"stop"}},
      {"overlong over several reads", {std::string(10, 'x'), std::string(10, 'x'), "xx\npause\n"}, {"pause"}},
      {"overlong at the end of input", {"stop\n", std::string(40, 'x')}, {"stop"}},
  };
  for (const auto& c : cases) EXPECT_EQ(linesOf(c.chunks), c.lines) << c.name;
}

// A line that never ends costs one pass over its bytes and holds no more than the limit.
TEST(InputLinesTest, AnEndlessLineStaysBounded) {
  InputLines lines(65536);
  std::vector<std::string> out;
  auto keep = [&](const std::string& line) { out.push_back(line); };
  const std::string block(1024, 'x');
  for (int i = 0; i < 8 * 1024; ++i) {
    lines.feed(block.data(), block.size(), keep);
    ASSERT_LE(lines.held(), 65536u);
  }
  lines.feed("\nstop\n", 6, keep);
  EXPECT_EQ(out, std::vector<std::string>{"stop"});
}

}  // namespace input_lines_test
}  // namespace
}  // namespace orvik::meet
