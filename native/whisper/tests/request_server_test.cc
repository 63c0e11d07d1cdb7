// The request loop against a scripted recognizer: the paths the real library cannot be made to
// take on demand (a failing transcription, a failing detection).
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "pelk_process.h"
#include "whisper/request_server.h"

namespace pelk {
namespace {
namespace request_server_test {

class ScriptedRecognizer : public Recognizer {
 public:
  std::map<std::string, int> ids = {{"en", 0}, {"de", 2}, {"fr", 6}};
  std::vector<float> probabilities = std::vector<float>(100, 0.0f);
  bool detectionWorks = true;
  bool transcriptionWorks = true;
  int detections = 0;
  std::vector<std::string> transcribedIn;
  std::vector<std::string> prompts;
  std::vector<size_t> sampleCounts;
  std::vector<int> detectionThreads;
  std::vector<int> transcriptionThreads;

  int languageId(const std::string& name) override {
    const auto it = ids.find(name);
    return it == ids.end() ? -1 : it->second;
  }
  int maxLanguageId() override { return 99; }
  bool detectLanguages(const std::vector<float>&, int threads, std::vector<float>& p) override {
    ++detections;
    detectionThreads.push_back(threads);
    if (!detectionWorks) return false;
    p = probabilities;
    return true;
  }
  std::optional<std::string> transcribe(const std::vector<float>& samples, const std::string& prompt,
                                        const std::string& language, int threads) override {
    transcribedIn.push_back(language);
    transcriptionThreads.push_back(threads);
    prompts.push_back(prompt);
    sampleCounts.push_back(samples.size());
    if (!transcriptionWorks) return std::nullopt;
    return std::string(" text");
  }
};

const std::string kAudio = testing::base64(testing::silence(4));

TEST(RequestServer, FailedTranscriptionIsAnsweredAndTheLoopGoesOn) {
  ScriptedRecognizer recognizer;
  recognizer.transcriptionWorks = false;
  RequestServer server(recognizer, 1);
  std::istringstream in("3\ten\t\t" + kAudio + "\nbad\n");
  std::ostringstream out;
  server.serve(in, out);
  EXPECT_EQ(out.str(), "{\"id\":3,\"error\":\"whisper failed\"}\n{\"error\":\"bad request\"}\n");
}

TEST(RequestServer, EachRequestAsksForItsThreadsOnceAndUsesThemForEveryCall) {
  ScriptedRecognizer recognizer;
  std::vector<int> budget = {6, 2, 1};
  size_t asked = 0;
  RequestServer server(recognizer, [&] { return budget.at(asked++); });
  std::istringstream in("1\ten,de\t\t" + kAudio + "\n2\ten,de\t\t" + kAudio + "\nbad\n3\ten\t\t" +
                        kAudio + "\n");
  std::ostringstream out;
  server.serve(in, out);
  EXPECT_EQ(asked, 3u);  // not for a line that is no request
  EXPECT_EQ(recognizer.detectionThreads, (std::vector<int>{6, 2}));
  EXPECT_EQ(recognizer.transcriptionThreads, (std::vector<int>{6, 2, 1}));
}

TEST(RequestServer, OverlongLinesAreRefusedAndTheNextLineIsServed) {
  ScriptedRecognizer recognizer;
  const std::string good = "4\ten\t\t" + kAudio;
  RequestServer server(recognizer, 1, good.size());
  std::istringstream in("2\ten\t\t" + kAudio + "A\n" + std::string(good.size() + 1, '7') + "\n" +
                        " -9\t" + std::string(good.size(), 'x') + "\n" + good + "\n");
  std::ostringstream out;
  server.serve(in, out);
  std::istringstream replies(out.str());
  std::vector<std::string> lines;
  for (std::string line; std::getline(replies, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], R"({"id":2,"error":"request too long"})");
  EXPECT_EQ(lines[1], R"({"error":"request too long"})");  // no id field within the limit
  EXPECT_EQ(lines[2], R"({"id":-9,"error":"request too long"})");
  EXPECT_EQ(lines[3].substr(0, lines[3].find(",\"ms\":")), R"({"id":4,"text":" text","lang":"en")");
  EXPECT_EQ(recognizer.sampleCounts, std::vector<size_t>{4});
}

TEST(RequestServer, DetectionRunsOnlyForSeveralCandidatesAndItsFailureKeepsTheFirst) {
  ScriptedRecognizer recognizer;
  recognizer.probabilities[2] = 0.9f;
  RequestServer server(recognizer, 1);

  EXPECT_EQ(chooseLanguage(recognizer, "xx,fr,yy", {}, 1), "fr");
  EXPECT_EQ(recognizer.detections, 0);
  EXPECT_EQ(chooseLanguage(recognizer, "fr,de", {}, 1), "de");
  EXPECT_EQ(recognizer.detections, 1);

  recognizer.detectionWorks = false;
  EXPECT_EQ(chooseLanguage(recognizer, "fr,de", {}, 1), "fr");
}

TEST(RequestServer, PassesPromptSamplesAndLanguageThrough) {
  ScriptedRecognizer recognizer;
  RequestServer server(recognizer, 1);
  const std::string reply =
      server.answer("1\tfr\t" + testing::base64("a prompt") + "\t" + testing::base64(std::string(5, '\0')));
  EXPECT_EQ(reply.substr(0, reply.find(",\"ms\":")), R"({"id":1,"text":" text","lang":"fr")");
  ASSERT_EQ(recognizer.prompts.size(), 1u);
  EXPECT_EQ(recognizer.prompts[0], "a prompt");
  EXPECT_EQ(recognizer.transcribedIn[0], "fr");
  EXPECT_EQ(recognizer.sampleCounts[0], 2u);
}

}  // namespace request_server_test
}  // namespace
}  // namespace pelk
