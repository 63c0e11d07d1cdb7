#include "platform/base/memory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform {
namespace {

size_t page() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

bool kernelTellsPageKinds() { return access("/proc/self/pagemap", R_OK) == 0; }

// A private, writable mapping of a four-page file whose page k is filled with 'a' + k.
struct MappedFile {
  std::string path;
  char* data = nullptr;
  size_t bytes = 4 * page();
  MappedFile() {
    char name[] = "/tmp/release-pages-XXXXXX";
    const int fd = mkstemp(name);
    path = name;
    std::vector<char> contents(bytes);
    for (size_t k = 0; k < bytes; ++k) contents[k] = static_cast<char>('a' + k / page());
    EXPECT_EQ(write(fd, contents.data(), bytes), static_cast<ssize_t>(bytes));
    data = static_cast<char*>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0));
    close(fd);
  }
  ~MappedFile() {
    munmap(data, bytes);
    unlink(path.c_str());
  }
};

// Pages read from the file go and come back as they were; a page the process wrote (its own
// copy now) and anonymous memory keep what they hold.
TEST(ReleaseCleanFilePages, DropsOnlyPagesThatHoldTheFileAsItIs) {
  if (!kernelTellsPageKinds()) GTEST_SKIP() << "no /proc/self/pagemap";
  MappedFile file;
  ASSERT_NE(file.data, MAP_FAILED);
  long sum = 0;
  for (size_t k = 0; k < file.bytes; k += page()) sum += file.data[k];
  EXPECT_EQ(sum, 'a' + 'b' + 'c' + 'd');
  file.data[page() + 5] = 'X';

  EXPECT_EQ(releaseCleanFilePages(file.data, file.bytes), 3 * page());
  // Pages not mapped in are nothing to let go.
  EXPECT_EQ(releaseCleanFilePages(file.data, file.bytes), 0u);
  for (size_t k = 0; k < file.bytes; ++k) {
    const char expected = k == page() + 5 ? 'X' : static_cast<char>('a' + k / page());
    ASSERT_EQ(file.data[k], expected) << "byte " << k;
  }

  std::vector<char> own(8 * page(), 'q');
  EXPECT_EQ(releaseCleanFilePages(own.data(), own.size()), 0u);
  for (char c : own) ASSERT_EQ(c, 'q');
}

// The program's own code goes, and what runs next maps it back in.
TEST(ReleaseCleanFilePages, CodePagesComeBackWhenRun) {
  if (!kernelTellsPageKinds()) GTEST_SKIP() << "no /proc/self/pagemap";
  EXPECT_GT(releaseCodePages(), 0u);
  std::vector<std::string> words = {"b", "a", "c"};
  std::sort(words.begin(), words.end());
  EXPECT_EQ(words.front() + words.back(), "ac");
  EXPECT_TRUE(hasAddressSpaceFor(1 << 20));
}

}  // namespace
}  // namespace platform
