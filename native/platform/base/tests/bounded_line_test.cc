#include "platform/base/bounded_line.h"

#include <gtest/gtest.h>

#include <ext/stdio_filebuf.h>
#include <unistd.h>

#include <istream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace platform {
namespace {
namespace bounded_line_test {

using Read = std::pair<LineRead, std::string>;

std::vector<Read> readAll(std::istream& in, size_t maxBytes) {
  std::vector<Read> out;
  std::string line;
  for (LineRead r; (r = readBoundedLine(in, line, maxBytes)) != LineRead::end;) out.emplace_back(r, line);
  return out;
}

TEST(BoundedLine, SplitsLinesAndRefusesOnlyTheOverlongOnes) {
  const std::string block(65536, 'b');  // the reader's own block size
  struct Case {
    const char* name;
    std::string input;
    size_t maxBytes;
    std::vector<Read> expected;
  };
  const std::vector<Case> cases = {
      {"plain", "a\nbc\n", 10, {{LineRead::line, "a"}, {LineRead::line, "bc"}}},
      {"last line without a line feed", "a\nbc", 10, {{LineRead::line, "a"}, {LineRead::line, "bc"}}},
      {"empty lines", "\n\nx\n", 10, {{LineRead::line, ""}, {LineRead::line, ""}, {LineRead::line, "x"}}},
      {"nothing", "", 10, {}},
      {"exactly the limit", "abcd\nx\n", 4, {{LineRead::line, "abcd"}, {LineRead::line, "x"}}},
      {"one past the limit", "abcde\nx\n", 4, {{LineRead::tooLong, "abcd"}, {LineRead::line, "x"}}},
      {"over-long last line", "x\nabcdefgh", 4, {{LineRead::line, "x"}, {LineRead::tooLong, "abcd"}}},
      {"lines across blocks", block + block + "\n" + block + "\n", 3 * 65536,
       {{LineRead::line, block + block}, {LineRead::line, block}}},
      {"over-long across blocks", block + block + block + "c\nok\n", 100,
       {{LineRead::tooLong, block.substr(0, 100)}, {LineRead::line, "ok"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.input);
    EXPECT_EQ(readAll(in, c.maxBytes), c.expected);
  }
}

TEST(BoundedLine, SkipsAnOverlongLineFromAPipeAndGoesOn) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Far more than a pipe holds, so the reader drops it while the writer is still writing.
  std::thread writer([fd = fds[1]] {
    std::string data = "1\t" + std::string(8 << 20, 'A') + "\n2\tnext\n";
    for (size_t done = 0; done < data.size();) {
      ssize_t n = write(fd, data.data() + done, data.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fd);
  });
  __gnu_cxx::stdio_filebuf<char> buffer(fds[0], std::ios::in);
  std::istream in(&buffer);
  const auto lines = readAll(in, 1 << 20);
  writer.join();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].first, LineRead::tooLong);
  EXPECT_EQ(lines[0].second.size(), size_t{1} << 20);
  EXPECT_EQ(lines[1], (Read{LineRead::line, "2\tnext"}));
}

}  // namespace bounded_line_test
}  // namespace
}  // namespace platform
