// Libraries the program opens on first use: what the program links at start, the loader's
// failures (a clear message and exit code 1), and the normalization engine's module beside the
// program.

#include "meet/on_demand_library.h"

#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uvernum.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "sonveil/runtime/system_info.h"
#include "sonveil/runtime/tokenizer.h"

namespace orvik::meet {
namespace {
namespace on_demand_library_test {

// The DT_NEEDED entries of a 64-bit ELF file: the libraries the loader maps before main().
std::vector<std::string> neededLibraries(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  auto readAt = [&](uint64_t offset, void* to, size_t bytes) {
    in.seekg(static_cast<std::streamoff>(offset));
    return static_cast<bool>(in.read(static_cast<char*>(to), static_cast<std::streamsize>(bytes)));
  };
  std::vector<std::string> out;
  Elf64_Ehdr header;
  if (!readAt(0, &header, sizeof header)) return out;
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!readAt(header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr))) return out;
  for (const Elf64_Shdr& s : sections) {
    if (s.sh_type != SHT_DYNAMIC) continue;
    std::vector<Elf64_Dyn> entries(s.sh_size / sizeof(Elf64_Dyn));
    std::string strings(sections[s.sh_link].sh_size, '\0');
    if (!readAt(s.sh_offset, entries.data(), entries.size() * sizeof(Elf64_Dyn)) ||
        !readAt(sections[s.sh_link].sh_offset, strings.data(), strings.size()))
      return out;
    for (const Elf64_Dyn& entry : entries)
      if (entry.d_tag == DT_NEEDED) out.emplace_back(strings.c_str() + entry.d_un.d_val);
  }
  return out;
}

// Every library some commands use only is opened when first called: none is a dependency the
// loader maps at start (a new entry point without its definition in program/ brings one back).
TEST(OnDemandLibraryTest, TheProgramStartsWithoutTheLibrariesOnlySomeCommandsUse) {
  const auto needed = neededLibraries(ORVIK_MEET_PROGRAM);
  ASSERT_FALSE(needed.empty());
  for (const std::string& library : needed)
    for (const char* onDemand : {"libopenblas", "libpulse", "libsndfile", "libsoxr", "libkissfft", "libuuid", "libcrypto", "libfst",
                                 "libz.", "normwright", "libicu"})
      EXPECT_EQ(library.find(onDemand), std::string::npos) << library;
}

TEST(OnDemandLibraryTest, FindsALibrarysFunctionOnItsFirstCall) {
  OnDemandLibrary libm("libm.so.6");
  const auto cosine = reinterpret_cast<double (*)(double)>(libm.entry("cos"));
  EXPECT_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(libm.entry("cos"), reinterpret_cast<void*>(cosine));
}

TEST(OnDemandLibraryTest, AMissingLibraryOrFunctionEndsTheProgramSayingWhich) {
  EXPECT_EXIT(OnDemandLibrary("libnot-there.so.0").entry("anything"), ::testing::ExitedWithCode(1),
              "orvik-meet: can't load libnot-there.so.0: .*libnot-there.so.0");
  EXPECT_EXIT(OnDemandLibrary("libm.so.6").entry("no_such_function"), ::testing::ExitedWithCode(1),
              "orvik-meet: can't load libm.so.6: no no_such_function");
  // A module beside this program that is not there names the path it looked at.
  EXPECT_EXIT(OnDemandLibrary("not-there-module.so", OnDemandLibrary::Where::besideProgram).entry("f"),
              ::testing::ExitedWithCode(1), "orvik-meet: can't load /.*/not-there-module.so");
}

// The package's text paths through the program's ICU definitions (this test program has them
// too): breaks, normalization, conversions, character types and stepping back over UTF-8.
TEST(OnDemandLibraryTest, TheTextPathsWorkThroughTheICUDefinitions) {
  // The calls resolve to the definitions, not to ICU's own functions.
  EXPECT_NE(reinterpret_cast<void*>(&u_charType),
            OnDemandLibrary("libicuuc.so." U_ICU_VERSION_SHORT).entry("u_charType_" U_ICU_VERSION_SHORT));
  // U+00E9 against e U+0301; a family emoji; Hangul from jamo; an invalid byte.
  EXPECT_EQ(sonveil::StringUtils::levenshteinDistance("caf\xC3\xA9", "cafe\xCC\x81"), 0u);
  EXPECT_EQ(sonveil::StringUtils::levenshteinDistance("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", ""), 1u);
  EXPECT_EQ(sonveil::StringUtils::levenshteinDistance("\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", "\xED\x95\x9C"), 0u);
  EXPECT_EQ(sonveil::StringUtils::levenshteinDistance("a\xFF", "a\xEF\xBF\xBD"), 0u);
  EXPECT_EQ(sonveil::trimSpaceSeparators("\xC2\xA0word\xE3\x80\x80"), "word");
}

// The module the program opens for the normalization engine holds the whole engine and exports
// its functions, and nothing else.
TEST(OnDemandLibraryTest, TheNormalizationModuleCarriesTheEnginesFunctions) {
  void* module = ::dlopen(ORVIK_MEET_NORMWRIGHT_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << ::dlerror();
  const auto version = reinterpret_cast<const char* (*)()>(::dlsym(module, "nemo_version"));
  const auto normalize = reinterpret_cast<char* (*)(const char*)>(::dlsym(module, "nemo_normalize"));
  const auto grammar = reinterpret_cast<char* (*)(const char*, const char*)>(::dlsym(module, "nemo_tn_fst"));
  const auto release = reinterpret_cast<void (*)(char*)>(::dlsym(module, "nemo_free_string"));
  ASSERT_TRUE(version && normalize && grammar && release);
  EXPECT_STREQ(version(), "0.3.0");
  char* spoken = normalize("twenty first");
  ASSERT_NE(spoken, nullptr);
  EXPECT_STREQ(spoken, "21st");
  release(spoken);
  char* written = grammar("  ", "en");
  ASSERT_NE(written, nullptr);
  EXPECT_STREQ(written, "  ");
  release(written);
  EXPECT_EQ(::dlsym(module, "_ZNSt6vectorIjSaIjEE17_M_realloc_insertIJjEEEvN9__gnu_cxx17__normal_iteratorIPjS1_EEDpOT_"), nullptr);
  ::dlclose(module);
}

// A module found with the program: beside it in the build, in the private library folder of an
// installation (<prefix>/lib/orvik for <prefix>/bin).
TEST(OnDemandLibraryTest, AModuleIsFoundBesideTheProgramOrInItsLibraryFolder) {
  platform::testing::TempDir dir("on-demand");
  const auto bin = dir.path() / "prefix" / "bin";
  const auto lib = (bin / ORVIK_MODULE_DIR_FROM_PROGRAM).lexically_normal();
  std::filesystem::create_directories(bin);
  std::filesystem::create_directories(lib);
  const char* name = "orvik-meet-normwright.so";
  // Neither: the error names the place beside the program.
  EXPECT_EQ(OnDemandLibrary::pathWithProgram(bin, name), bin / name);
  std::ofstream(lib / name) << "x";
  EXPECT_EQ(OnDemandLibrary::pathWithProgram(bin, name), lib / name);
  std::ofstream(bin / name) << "x";
  EXPECT_EQ(OnDemandLibrary::pathWithProgram(bin, name), bin / name);
}

}  // namespace on_demand_library_test
}  // namespace
}  // namespace orvik::meet
