#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "whisper/recognizer.h"

namespace pelk {

// The language to transcribe in: the known candidates of a comma-separated list ("en" when
// none is known); with two or more, the most probable one by detection, ties to the earlier.
std::string chooseLanguage(Recognizer& recognizer, const std::string& languagesField,
                           const std::vector<float>& samples, int threads);

// Answers request lines (id TAB languages TAB base64 prompt TAB base64 PCM) one at a time,
// each with one JSON line.
class RequestServer {
 public:
  // Longer request lines are refused: well above 30 minutes of audio in base64 (about 77 MB).
  static constexpr size_t kMaxRequestBytes = size_t{128} << 20;

  // `threads` is asked once per request for the threads its library calls run on.
  RequestServer(Recognizer& recognizer, std::function<int()> threads,
                size_t maxRequestBytes = kMaxRequestBytes)
      : recognizer_(recognizer), threads_(std::move(threads)), maxRequestBytes_(maxRequestBytes) {}
  RequestServer(Recognizer& recognizer, int threads, size_t maxRequestBytes = kMaxRequestBytes)
      : RequestServer(recognizer, [threads] { return threads; }, maxRequestBytes) {}

  // The reply to one request line, without its line feed.
  std::string answer(const std::string& line);

  // The reply to a line longer than the limit, from its first bytes: with the id when they
  // hold the id field whole.
  static std::string tooLong(const std::string& start);

  // Reads lines until the input ends, writing and flushing one reply line for each.
  void serve(std::istream& in, std::ostream& out);

 private:
  Recognizer& recognizer_;
  std::function<int()> threads_;
  size_t maxRequestBytes_;
};

}  // namespace pelk
