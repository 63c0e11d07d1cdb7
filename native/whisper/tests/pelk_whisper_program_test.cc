// Black-box tests of the pelk-whisper program over its standard input and output, with a tiny
// generated model whose transcription and language detection are known in advance.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>

#include "pelk_process.h"
#include "whisper/testing/tiny_whisper_model.h"
#include "whisper/request_server.h"

namespace pelk::testing {
namespace {
namespace pelk_whisper_program_test {

namespace fs = std::filesystem;

// Half a second of silence: long enough to be decoded, short enough to be quick.
const std::string kAudio = base64(silence(8000));

std::string request(const std::string& id, const std::string& languages, const std::string& prompt,
                    const std::string& audio) {
  return id + "\t" + languages + "\t" + prompt + "\t" + audio + "\n";
}

// The reply with its elapsed milliseconds replaced by M, after checking they are a number.
std::string withoutMs(const std::string& line) {
  static const std::regex ms(R"(,"ms":[0-9]+\}$)");
  return std::regex_replace(line, ms, R"(,"ms":M})");
}

std::string success(const std::string& id, const std::string& textJson, const std::string& lang) {
  return R"({"id":)" + id + R"(,"text":)" + textJson + R"(,"lang":")" + lang + R"(","ms":M})";
}

class PelkWhisperProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    modelPath_ = dir_ / "tiny.bin";
    writeTinyWhisperModel(modelPath_);
  }

  RunResult serve(const std::string& input) { return runPelk({"tiny.bin"}, input, dir_.path()); }

  // Every reply after the ready line, checked to be strict JSON.
  std::vector<std::string> replies(const std::string& input) {
    const RunResult r = serve(input);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(r.lines.empty());
    if (r.lines.empty()) return {};
    EXPECT_EQ(r.lines.front(), R"({"ready":true})");
    std::vector<std::string> out;
    for (size_t i = 1; i < r.lines.size(); ++i) {
      EXPECT_TRUE(nlohmann::json::accept(r.lines[i])) << r.lines[i];
      out.push_back(withoutMs(r.lines[i]));
    }
    return out;
  }

  TempDir dir_;
  std::string modelPath_;
};

TEST_F(PelkWhisperProgram, UsageWithoutArguments) {
  const RunResult r = runPelk({}, "", dir_.path());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "{\"error\":\"usage: pelk-whisper <model> [--ane]\"}\n");
}

TEST_F(PelkWhisperProgram, EndOfInputRightAfterReadyExitsCleanly) {
  const RunResult r = serve("");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "{\"ready\":true}\n");
}

TEST_F(PelkWhisperProgram, TranscribesWithEscapingAndUtf8) {
  const auto out = replies(request("1", "", "", kAudio));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], success("1", R"(" hello w)" "\xC3\xB6" R"(rld say \"hi\"\t\\\u0001\n)"
                                  "\xE2\x82\xAC" "\"", "en"));
}

TEST_F(PelkWhisperProgram, PromptReachesTheDecoderAndCutCharactersAreMended) {
  const auto out = replies(request("1", "en", base64(" hello"), kAudio) +
                           request("2", "en", base64(" hello hello hello"), kAudio) +
                           // decodes to nothing: no prompt at all
                           request("3", "en", "====", kAudio));
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], success("1", R"(" say \"hi\"\t\\\u0001\n)" "\xE2\x82\xAC" "\"", "en"));
  EXPECT_EQ(out[1], success("2", "\"\xEF\xBF\xBD\"", "en"));
  EXPECT_THAT(out[2], ::testing::StartsWith(R"({"id":3,"text":" hello w)"));
}

// The library keeps a prompt's last 223 tokens (half the text context, less one). Prompts of a
// long word of letters, of other characters, of white space, or of much ordinary text are
// answered as their last tokens alone would be; a word of a few ten thousand bytes used to
// overflow the stack.
TEST_F(PelkWhisperProgram, LongPromptsAreAnsweredAsTheirLastTokens) {
  std::string hellos;
  for (int i = 0; i < 223; ++i) hellos += " hello";
  std::string prose;
  while (prose.size() < (1 << 20)) prose += "meeting notes, item " + std::to_string(prose.size()) + ". ";
  struct Case {
    std::string prompt, sameAs;
  };
  const std::vector<Case> cases = {
      {std::string(60000, 'x') + hellos, hellos},
      {std::string(200000, 'x') + " hello hello hello", " hello hello hello"},
      {[] {
         std::string s;
         for (int i = 0; i < 30000; ++i) s += "\xE6\x88\x91";  // a long run without spaces
         return s;
       }() + hellos + hellos,
       hellos},
      {std::string(100000, ' ') + hellos, hellos},
      {prose + hellos, hellos},
  };
  std::string input;
  for (size_t i = 0; i < cases.size(); ++i) {
    input += request(std::to_string(i), "en", base64(cases[i].prompt), kAudio);
    input += request(std::to_string(i), "en", base64(cases[i].sameAs), kAudio);
  }
  const auto out = replies(input);
  ASSERT_EQ(out.size(), 2 * cases.size());
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(out[2 * i], out[2 * i + 1]) << "case " << i;
  // Three tokens " hello" leave only the lone continuation byte.
  EXPECT_EQ(out[2], success("1", "\"\xEF\xBF\xBD\"", "en"));
}

TEST_F(PelkWhisperProgram, LanguageChoiceAmongCandidates) {
  // The model's detection favours de; every other language scores the same.
  struct Case {
    std::string languages, chosen;
  };
  const std::vector<Case> cases = {
      {"", "en"},         {"xx", "en"},       {"xx,de", "de"}, {"de", "de"},
      {"en,de", "de"},    {"en,fr", "en"},    {"fr,en", "fr"}, {"fr,xx,en,de", "de"},
      {"en,en", "en"},    {"german", "german"},
  };
  std::string input;
  for (size_t i = 0; i < cases.size(); ++i) input += request(std::to_string(i), cases[i].languages, "", kAudio);
  const auto out = replies(input);
  ASSERT_EQ(out.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_THAT(out[i], ::testing::EndsWith(",\"lang\":\"" + cases[i].chosen + "\",\"ms\":M}"))
        << "languages field: " << cases[i].languages;
  }
}

TEST_F(PelkWhisperProgram, BadRequestsAndMissingAudio) {
  const auto out = replies(std::string("\n") + "1\ten\tx\n" + "1\ten\t\t" + kAudio + "\textra\n" +
                           request("5", "en", "", "") + request("6", "en", "", "AA==") +
                           request("7", "en", "", base64(std::string(3, '\0'))) +
                           request("8", "en,de", "", base64(std::string(3, '\0'))));
  ASSERT_EQ(out.size(), 7u);
  EXPECT_EQ(out[0], R"({"error":"bad request"})");
  EXPECT_EQ(out[1], R"({"error":"bad request"})");
  EXPECT_EQ(out[2], R"({"error":"bad request"})");
  EXPECT_EQ(out[3], R"({"id":5,"error":"no audio"})");
  EXPECT_EQ(out[4], R"({"id":6,"error":"no audio"})");
  // One sample is too short to decode anything, but it is a request that succeeds.
  EXPECT_EQ(out[5], success("7", "\"\"", "en"));
  // Detection over a single sample still answers (the sanitizer build checks it reads nothing
  // past the audio).
  EXPECT_THAT(out[6], ::testing::StartsWith(R"({"id":8,"text":"",)"));
}

TEST_F(PelkWhisperProgram, IdIsParsedLikeAtolAndClamped) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"abc", "0"},
      {"  42x", "42"},
      {"-7", "-7"},
      {"+13", "13"},
      {"", "0"},
      {"99999999999999999999999", "9223372036854775807"},
      {"-99999999999999999999999", "-9223372036854775808"},
  };
  std::string input;
  for (const auto& c : cases) input += request(c.first, "en", "", "");
  const auto out = replies(input);
  ASSERT_EQ(out.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(out[i], R"({"id":)" + cases[i].second + R"(,"error":"no audio"})") << cases[i].first;
  }
}

TEST_F(PelkWhisperProgram, Base64VariantsAndCrlfGiveTheSameReply) {
  // 16000 bytes: the last base64 group carries padding.
  const std::string pcm = silence(8000);
  const std::string padded = base64(pcm, true);
  const std::string bare = base64(pcm, false);
  ASSERT_NE(padded, bare);
  std::string spaced;
  for (size_t i = 0; i < bare.size(); ++i) {
    spaced.push_back(bare[i]);
    if (i % 76 == 75) spaced += " \r ";
  }
  const auto out = replies(request("1", "en", "", padded) + request("1", "en", "", bare) +
                           request("1", "en", "", spaced) +
                           "1\ten\t\t" + padded + "\r\n");
  ASSERT_EQ(out.size(), 4u);
  for (const auto& line : out) EXPECT_EQ(line, out[0]);
  EXPECT_THAT(out[0], ::testing::StartsWith(R"({"id":1,"text":" hello)"));
}

TEST_F(PelkWhisperProgram, EachReplyIsFlushedBeforeTheNextRequest) {
  PelkSession session({"tiny.bin"}, dir_.path());
  std::string line;
  ASSERT_TRUE(session.readLine(line, 30000));
  EXPECT_EQ(line, R"({"ready":true})");
  session.send(request("9", "en,de", "", kAudio));
  ASSERT_TRUE(session.readLine(line, 30000));
  EXPECT_THAT(withoutMs(line), ::testing::StartsWith(R"({"id":9,"text":" hello)"));
  session.send(request("10", "", "", ""));
  ASSERT_TRUE(session.readLine(line, 30000));
  EXPECT_EQ(line, R"({"id":10,"error":"no audio"})");
  EXPECT_EQ(session.finish(), 0);
}

TEST_F(PelkWhisperProgram, OverlongRequestIsRefusedAndTheNextOneServed) {
  PelkSession session({"tiny.bin"}, dir_.path());
  std::string line;
  ASSERT_TRUE(session.readLine(line, 30000));
  EXPECT_EQ(line, R"({"ready":true})");
  // One byte past the limit, written a block at a time: the program drops it as it comes.
  session.send("41\ten\t\t");
  const std::string block(1 << 20, 'A');
  size_t sent = 6;
  while (sent + block.size() <= RequestServer::kMaxRequestBytes) {
    session.send(block);
    sent += block.size();
  }
  session.send(std::string(RequestServer::kMaxRequestBytes - sent + 1, 'A') + "\n");
  ASSERT_TRUE(session.readLine(line, 60000));
  EXPECT_EQ(line, R"({"id":41,"error":"request too long"})");
  session.send(request("42", "", "", ""));
  ASSERT_TRUE(session.readLine(line, 30000));
  EXPECT_EQ(line, R"({"id":42,"error":"no audio"})");
  EXPECT_EQ(session.finish(), 0);
}

TEST_F(PelkWhisperProgram, ModelThatCannotBeLoaded) {
  std::ofstream(dir_ / "garbage.bin") << "not a model";
  const RunResult garbage = runPelk({"garbage.bin"}, "", dir_.path());
  EXPECT_EQ(garbage.exitCode, 1);
  EXPECT_EQ(garbage.out, "{\"error\":\"couldn't load garbage.bin\"}\n");

  const RunResult missing = runPelk({"no/such \"model\\.bin"}, "", dir_.path());
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.out, "{\"error\":\"couldn't load no/such \\\"model\\\\.bin\"}\n");
}

// A model cut short anywhere is refused at start-up instead of loading as an empty model that
// aborts on the first request.
TEST_F(PelkWhisperProgram, TruncatedModelIsRefusedAtStartUp) {
  std::ifstream in(modelPath_, std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), {});
  // 48 bytes: header; 64,388: mel filters; then the vocabulary and the tensors.
  for (const size_t size : {size_t{4}, size_t{40}, size_t{48}, size_t{30000}, size_t{64388}, size_t{64500},
                            whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE(size);
    std::ofstream(dir_ / "cut.bin", std::ios::binary | std::ios::trunc) << whole.substr(0, size);
    const RunResult r = runPelk({"cut.bin"}, request("1", "", "", kAudio), dir_.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "{\"error\":\"couldn't load cut.bin\"}\n");
  }
}

TEST_F(PelkWhisperProgram, NeuralEngineEncoderMustSitBesideTheModel) {
  // An empty folder passes the check for the path and then fails to load.
  const std::string found = "{\"error\":\"Core ML couldn't load the Neural Engine encoder\"}\n";
  const std::string missing = "{\"error\":\"no Neural Engine encoder beside the model\"}\n";
  const std::string ready = "{\"ready\":true}\n";
  struct Case {
    std::string model, encoder, option, out;
  };
  const std::vector<Case> cases = {
      {"models/base.en-q5_0.bin", "models/base.en-encoder.mlmodelc", "--ane", found},
      {"models/base.en-q8_0.bin", "models/base.en-q8_0-encoder.mlmodelc", "--ane", missing},
      {"models/base.en.bin", "models/base.en-encoder.mlmodelc", "--ane", found},
      {"models/small-rev.bin", "models/small-rev-encoder.mlmodelc", "--ane", found},
      {"models/small-rev.bin", "models/small-encoder.mlmodelc", "--ane", missing},
      {"models/tiny-x5y6.bin", "models/tiny-encoder.mlmodelc", "--ane", missing},
      {"models/tiny-qx_y.bin", "models/tiny-encoder.mlmodelc", "--ane", found},
      {"models/tiny-q5_01.bin", "models/tiny-encoder.mlmodelc", "--ane", missing},
      {"dir.old/model", "dir-encoder.mlmodelc", "--ane", found},
      {"dir.old/model", "dir.old/model-encoder.mlmodelc", "--ane", missing},
      {"models/plain.bin", "", "--ane", missing},
      {"models/plain.bin", "", "--ANE", ready},
      {"models/plain.bin", "", "", ready},
  };
  for (const auto& c : cases) {
    TempDir work;
    fs::create_directories(fs::path(work / c.model).parent_path());
    fs::copy_file(modelPath_, work / c.model);
    if (!c.encoder.empty()) fs::create_directories(work / c.encoder);
    std::vector<std::string> args = {c.model};
    if (!c.option.empty()) args.push_back(c.option);
    const RunResult r = runPelk(args, "", work.path());
    EXPECT_EQ(r.exitCode, c.out == ready ? 0 : 1) << c.model << " " << c.encoder;
    EXPECT_EQ(r.out, c.out) << c.model << " " << c.encoder;
  }
  // A plain file at the encoder's path counts as well; further arguments are ignored.
  TempDir work;
  fs::copy_file(modelPath_, work / "m.bin");
  std::ofstream(work / "m-encoder.mlmodelc") << "x";
  EXPECT_EQ(runPelk({"m.bin", "--ane", "ignored"}, "", work.path()).out, found);
}

}  // namespace pelk_whisper_program_test
}  // namespace
}  // namespace pelk::testing
