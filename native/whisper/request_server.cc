#include "whisper/request_server.h"

#include <chrono>
#include <istream>
#include <ostream>

#include "platform/base/bounded_line.h"
#include "whisper/json_text.h"
#include "whisper/line_protocol.h"

namespace pelk {

std::string chooseLanguage(Recognizer& recognizer, const std::string& languagesField,
                           const std::vector<float>& samples, int threads) {
  std::vector<std::string> candidates;
  for (auto& piece : split(languagesField, ',')) {
    if (recognizer.languageId(piece) >= 0) candidates.push_back(std::move(piece));
  }
  if (candidates.empty()) return "en";
  std::string chosen = candidates.front();
  if (candidates.size() < 2) return chosen;

  const int maxId = recognizer.maxLanguageId();
  std::vector<float> probabilities(static_cast<size_t>(maxId < 0 ? 0 : maxId) + 1, 0.0f);
  if (!recognizer.detectLanguages(samples, threads, probabilities)) return chosen;
  float best = -1.0f;
  for (const auto& candidate : candidates) {
    const int id = recognizer.languageId(candidate);
    const float p = static_cast<size_t>(id) < probabilities.size() ? probabilities[id] : 0.0f;
    if (p > best) {
      best = p;
      chosen = candidate;
    }
  }
  return chosen;
}

std::string RequestServer::answer(const std::string& line) {
  const auto fields = split(line, '\t');
  if (fields.size() != 4) return R"({"error":"bad request"})";

  const std::string id = std::to_string(parseId(fields[0]));
  const auto started = std::chrono::steady_clock::now();
  const std::string prompt = unbase64(fields[2]);
  const std::string audio = unbase64(fields[3]);
  if (audio.size() < 2) return R"({"id":)" + id + R"(,"error":"no audio"})";

  const std::vector<float> samples = pcmToSamples(audio);
  const int threads = threads_();
  const std::string language = chooseLanguage(recognizer_, fields[1], samples, threads);
  const auto text = recognizer_.transcribe(samples, prompt, language, threads);
  if (!text) return R"({"id":)" + id + R"(,"error":"whisper failed"})";

  const auto elapsed = std::chrono::steady_clock::now() - started;
  const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  return R"({"id":)" + id + R"(,"text":)" + json(*text) + R"(,"lang":)" + json(language) +
         R"(,"ms":)" + std::to_string(ms) + "}";
}

std::string RequestServer::tooLong(const std::string& start) {
  const auto tab = start.find('\t');
  if (tab == std::string::npos) return R"({"error":"request too long"})";
  return R"({"id":)" + std::to_string(parseId(std::string_view(start).substr(0, tab))) +
         R"(,"error":"request too long"})";
}

void RequestServer::serve(std::istream& in, std::ostream& out) {
  std::string line;
  while (true) {
    const platform::LineRead read = platform::readBoundedLine(in, line, maxRequestBytes_);
    if (read == platform::LineRead::end) return;
    out << (read == platform::LineRead::tooLong ? tooLong(line) : answer(line)) << '\n';
    out.flush();
  }
}

}  // namespace pelk
