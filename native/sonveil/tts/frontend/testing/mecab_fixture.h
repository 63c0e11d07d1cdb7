#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "sonveil/tts/frontend/testing/scratch_dir.h"

// The compiled test dictionary (sys.dic, unk.dic, char.bin, matrix.bin) built from the fixture
// sources by mecab-dict-index. Test targets that use it get ORVIK_MECAB_FIXTURE_DIR.
#ifdef ORVIK_MECAB_FIXTURE_DIR
#define ORVIK_REQUIRE_MECAB_FIXTURE()                                                         \
  do {                                                                                        \
    if (!std::filesystem::exists(std::filesystem::path(ORVIK_MECAB_FIXTURE_DIR) / "sys.dic")) \
      GTEST_SKIP() << "test dictionary not built (mecab-dict-index missing)";                 \
  } while (0)

namespace sonveil::testing {

inline std::filesystem::path mecabFixtureDir() { return ORVIK_MECAB_FIXTURE_DIR; }

// Copies the four dictionary files into the scratch directory (to be patched by a test).
inline void copyMecabFixture(const ScratchDir& dir) {
  for (const char* name : {"sys.dic", "unk.dic", "char.bin", "matrix.bin"}) {
    std::filesystem::copy_file(mecabFixtureDir() / name, dir.path() / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace sonveil::testing
#endif
