// .npy files as coreml-run reads them: declared shapes are checked against the bytes that are
// there, and products against overflow, before anything is allocated.
#include "platform/coreml/npy_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform/coreml/tests/test_support.h"

namespace coreml {
namespace {
namespace npy_file_test {

// A version-1 file with `header` as its dictionary and `data` after it.
std::string npy(const std::string& dictionary, const std::string& data, int version = 1) {
  std::string header = dictionary;
  const size_t prefix = version == 1 ? 10 : 12;
  while ((prefix + header.size() + 1) % 64 != 0) header += ' ';
  header += '\n';
  std::string out = "\x93NUMPY";
  out += static_cast<char>(version);
  out += '\0';
  const size_t n = header.size();
  out += static_cast<char>(n & 0xFF);
  out += static_cast<char>((n >> 8) & 0xFF);
  if (version != 1) out += std::string(2, '\0');
  return out + header + data;
}

std::string floats(std::vector<float> v) {
  return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(float));
}

TEST(NpyFileTest, ReadsWhatItWrites) {
  test::TempDir dir;
  auto a = test::arrayOf({1, 2, 3, 4, 5, 6}, {2, 3});
  writeNpy(dir.path() / "a.npy", *a);
  auto back = readNpy(dir.path() / "a.npy");
  EXPECT_EQ(back->shape(), (std::vector<int64_t>{2, 3}));
  EXPECT_EQ(back->value(5), 6.0);

  auto v2 = parseNpy(npy("{'descr': '<f4', 'fortran_order': False, 'shape': (3,), }", floats({1, 2, 3}), 2), "v2");
  EXPECT_EQ(v2->shape(), (std::vector<int64_t>{3}));
  auto scalar = parseNpy(npy("{'descr': '<f4', 'fortran_order': False, 'shape': (), }", floats({7})), "s");
  EXPECT_EQ(scalar->count(), 1);
  EXPECT_EQ(scalar->value(0), 7.0);
}

TEST(NpyFileTest, HostileFilesFailBeforeAllocating) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  const std::string data = floats({1, 2, 3, 4});
  const std::vector<Case> cases = {
      // 144 bytes that declare 16 GB.
      {"short file with a large shape", npy("{'descr': '<f4', 'fortran_order': False, 'shape': (1, 4, 1000000000), }", data),
       "is truncated: the shape needs 16000000000 bytes of data, 16 are there"},
      {"stride product overflows", npy("{'descr': '<f4', 'fortran_order': False, 'shape': (50, 1000000000, 1000000000, 1, 1), }", data),
       "the shape is too large"},
      {"empty dimension beside huge ones", npy("{'descr': '<f4', 'fortran_order': False, 'shape': (0, 2, 5555555555555555, 2, 5555555555553), }", ""),
       "the shape is too large"},
      {"dimension beyond 64 bits", npy("{'descr': '<f4', 'fortran_order': False, 'shape': (99999999999999999999,), }", data),
       "bad dimension"},
      {"exponent in a dimension", npy("{'descr': '<f4', 'fortran_order': False, 'shape': (1e9,), }", data), "bad dimension"},
      {"negative dimension", npy("{'descr': '<f4', 'fortran_order': False, 'shape': (-4,), }", data), "bad dimension"},
      {"one byte short", npy("{'descr': '<f4', 'fortran_order': False, 'shape': (4,), }", data.substr(0, 15)), "is truncated"},
      {"no shape", npy("{'descr': '<f4', 'fortran_order': False, }", data), "the header has no shape"},
      {"unterminated shape", npy("{'descr': '<f4', 'fortran_order': False, 'shape': (4, ", data), "bad shape"},
      {"Fortran order", npy("{'descr': '<f4', 'fortran_order': True, 'shape': (4,), }", data), "only C order"},
      {"other dtype", npy("{'descr': '>f4', 'fortran_order': False, 'shape': (4,), }", data), "unsupported dtype >f4"},
      {"header longer than the file", npy("{'descr': '<f4', 'fortran_order': False, 'shape': (4,), }", "").substr(0, 40),
       "the header is truncated"},
      {"unknown version", npy("{'descr': '<f4', 'fortran_order': False, 'shape': (4,), }", data, 9), "unsupported .npy version 9"},
      {"not npy", "hello", "not a .npy file"},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      parseNpy(c.bytes, "x.npy");
      ADD_FAILURE() << "parsed";
    } catch (const NpyError& e) {
      EXPECT_NE(e.description().find(c.message), std::string::npos) << e.description();
    }
    // The file reader says the same.
    std::ofstream(dir.path() / "x.npy", std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_THROW(readNpy(dir.path() / "x.npy"), NpyError);
  }
}

// coreml-run reports a bad input file and exits with 2, without allocating its declared size.
TEST(NpyFileTest, CoremlRunRefusesATruncatedInput) {
  test::TempDir dir;
  testing::ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {4});
  b.output("y", b.op("add", {{"x", x}, {"y", x}}));
  b.write(dir.path() / "M.mlmodelc");
  std::ofstream(dir.path() / "x.npy", std::ios::binary)
      << npy("{'descr': '<f4', 'fortran_order': False, 'shape': (1, 4, 1000000000), }", floats({1, 2, 3, 4}));
  const std::string cmd = std::string(COREML_RUN_PATH) + " " + (dir.path() / "M.mlmodelc").string() + " --input x=" +
                          (dir.path() / "x.npy").string() + " > " + (dir.path() / "log.txt").string() + " 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  std::ifstream log(dir.path() / "log.txt");
  const std::string text((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(text.find("x.npy: is truncated"), std::string::npos) << text;
}

// The usage is printed on request and for an option in the model's place, never taken for a
// model folder.
TEST(NpyFileTest, CoremlRunPrintsItsUsage) {
  test::TempDir dir;
  struct Case {
    std::string args;
    int status;
    std::string start;
  };
  const std::vector<Case> cases{
      {"--help", 0, "usage: coreml-run "},
      {"-h", 0, "usage: coreml-run "},
      {"", 2, "coreml-run: usage: coreml-run "},
      {"--describe", 2, "coreml-run: unknown argument --describe\nusage: coreml-run "},
  };
  for (const auto& c : cases) {
    const std::string cmd = std::string(COREML_RUN_PATH) + " " + c.args + " > " + (dir.path() / "log.txt").string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.args;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args;
    std::ifstream log(dir.path() / "log.txt");
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_EQ(text.substr(0, c.start.size()), c.start) << c.args;
  }
}

}  // namespace npy_file_test
}  // namespace
}  // namespace coreml
