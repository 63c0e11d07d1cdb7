// pelk-whisper with the Neural Engine option: the compiled encoder beside the model runs in
// place of the library's own, and one that does not fit the model ends start-up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#include "pelk_process.h"
#include "whisper/json_text.h"
#include "whisper/encoder_folder/encoder_folder_writer.h"
#include "whisper/testing/encoder_whisper_model.h"

namespace pelk::testing {
namespace {
namespace pelk_whisper_ane_test {

namespace fs = std::filesystem;

// Half a second of a rising tone as 16-bit PCM: a log-mel that moves over the window.
std::string chirp() {
  std::string pcm;
  for (int i = 0; i < 8000; ++i) {
    const double t = i / 16000.0;
    const auto v = static_cast<int16_t>(12000 * std::sin(2 * M_PI * (300 + 4000 * t) * t));
    pcm.push_back(static_cast<char>(v & 0xFF));
    pcm.push_back(static_cast<char>((v >> 8) & 0xFF));
  }
  return pcm;
}

std::vector<std::string> replies(const RunResult& r) {
  static const std::regex ms(R"(,"ms":[0-9]+\}$)");
  std::vector<std::string> out;
  for (const auto& line : r.lines) out.push_back(std::regex_replace(line, ms, "}"));
  return out;
}

class PelkWhisperAne : public ::testing::Test {
 protected:
  void SetUp() override {
    writeEncoderWhisperModel(dir_ / "m.bin");
    writeEncoderWhisperModel(dir_ / "flipped.bin", {.flipped = true});
    writeEncoderWhisperModel(dir_ / "narrow.bin", {.width = 32});
  }

  void placeEncoderFrom(const std::string& model) {
    fs::remove_all(dir_ / "m-encoder.mlmodelc");
    writeEncoderFolder(dir_ / model, dir_ / "m-encoder.mlmodelc");
  }

  TempDir dir_;
};

TEST_F(PelkWhisperAne, CompiledEncoderTranscribesLikeTheLibrarysOwn) {
  const std::string input = "1\ten\t\t" + base64(chirp()) + "\n2\ten\t\t" + base64(silence(8000)) + "\n";
  const std::vector<std::string> expected = {
      R"({"ready":true})",
      R"({"id":1,"text":)" + json(kHelloText) + R"(,"lang":"en"})",
      R"({"id":2,"text":)" + json(kHelloText) + R"(,"lang":"en"})",
  };
  placeEncoderFrom("m.bin");
  const RunResult own = runPelk({"m.bin"}, input, dir_.path());
  const RunResult compiled = runPelk({"m.bin", "--ane"}, input, dir_.path());
  EXPECT_EQ(own.exitCode, 0) << own.err;
  EXPECT_EQ(compiled.exitCode, 0) << compiled.err;
  EXPECT_EQ(replies(own), expected);
  EXPECT_EQ(replies(compiled), expected);
  EXPECT_EQ(compiled.err, "");

  // States that point the other way change the transcript: the folder is what runs.
  placeEncoderFrom("flipped.bin");
  EXPECT_EQ(replies(runPelk({"m.bin", "--ane"}, input, dir_.path()))[1],
            R"({"id":1,"text":)" + json(kByeText) + R"(,"lang":"en"})");
  EXPECT_EQ(replies(runPelk({"m.bin"}, input, dir_.path())), expected);
}

TEST_F(PelkWhisperAne, EncoderThatCannotRunEndsStartUp) {
  const std::string coreMLFailed = "{\"error\":\"Core ML couldn't load the Neural Engine encoder\"}\n";
  struct Case {
    std::string name;
    std::function<void()> prepare;
    std::string out, stderrHas;
  };
  const std::vector<Case> cases = {
      {"state width of another model", [&] { placeEncoderFrom("narrow.bin"); }, coreMLFailed,
       "output 'output' is [1, 32, 32], the model's encoder states are [1, 32, 64]"},
      {"broken model.mil",
       [&] {
         placeEncoderFrom("m.bin");
         std::ofstream(dir_ / "m-encoder.mlmodelc/model.mil") << "program(1.3) {";
       },
       coreMLFailed, "model.mil"},
      {"missing", [&] { fs::remove_all(dir_ / "m-encoder.mlmodelc"); },
       "{\"error\":\"no Neural Engine encoder beside the model\"}\n",
       "m-encoder.mlmodelc; write it with: pelk-whisper-encoder m.bin"},
  };
  for (const auto& c : cases) {
    c.prepare();
    const RunResult r = runPelk({"m.bin", "--ane"}, "1\ten\t\t" + base64(chirp()) + "\n", dir_.path());
    EXPECT_EQ(r.exitCode, 1) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_THAT(r.err, ::testing::HasSubstr(c.stderrHas)) << c.name;
    // Without the option the library's own encoder serves, whatever lies beside the model.
    EXPECT_EQ(runPelk({"m.bin"}, "", dir_.path()).out, "{\"ready\":true}\n") << c.name;
  }
}

}  // namespace pelk_whisper_ane_test
}  // namespace
}  // namespace pelk::testing
