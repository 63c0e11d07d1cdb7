#include "procs/procs_command.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace orvik::procs {
namespace {
namespace procs_command_test {

TEST(ProcsCommandTest, ListFailsWhenNoProcessCanBeCounted) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(runList(platform::procinfo::ProcessTable("/nonexistent/orvik-proc"), out), kExitListFailed);
  EXPECT_EQ(std::ftell(out), 0);
  std::fclose(out);
}

}  // namespace procs_command_test
}  // namespace
}  // namespace orvik::procs
