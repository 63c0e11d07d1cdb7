#include "sonveil/asr/ctc/arpa_language_model.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "sonveil/asr/common/c_float.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil {
namespace {

const AppLogger& arpaLogger() {
  static const AppLogger instance("ARPALanguageModel");
  return instance;
}

// Lines of a file read in fixed blocks, split at the line-feed byte.
class LineReader {
 public:
  static constexpr size_t chunkSize = 65536;

  explicit LineReader(std::FILE* file) : file_(file) {}
  ~LineReader() {
    if (file_) std::fclose(file_);  // a failure to close changes nothing here
  }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line without its line feed; none at the end.
  std::optional<std::string> next() {
    for (;;) {
      const size_t feed = buffer_.find('\n', offset_);
      if (feed != std::string::npos) {
        std::string line = buffer_.substr(offset_, feed - offset_);
        offset_ = feed + 1;
        return line;
      }
      if (atEnd_) break;
      buffer_.erase(0, offset_);
      offset_ = 0;
      char block[chunkSize];
      const size_t n = std::fread(block, 1, chunkSize, file_);
      if (n == 0) atEnd_ = true;
      buffer_.append(block, n);
    }
    if (offset_ >= buffer_.size()) return std::nullopt;
    std::string rest = buffer_.substr(offset_);
    buffer_.clear();
    offset_ = 0;
    return rest;
  }

 private:
  std::FILE* file_;
  std::string buffer_;
  size_t offset_ = 0;
  bool atEnd_ = false;
};

std::vector<std::string> tabFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

float backoffOf(const std::vector<std::string>& fields, size_t index) {
  if (fields.size() <= index) return 0;
  const auto value = wholeCFloat(fields[index]);
  return value ? *value * ARPALanguageModel::log10ToNat : 0.0f;
}

}  // namespace

ARPAError ARPAError::cannotOpen(const std::filesystem::path& path) {
  return ARPAError("Cannot open ARPA file: " + path.string(), platform::caseForm("cannotOpen", path.string()), path);
}

ARPALanguageModel ARPALanguageModel::load(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw ARPAError::cannotOpen(path);
  LineReader reader(file);
  ARPALanguageModel model;
  std::optional<std::string> section;
  while (auto raw = reader.next()) {
    if (!unicode::isValidUtf8(*raw)) break;
    const std::string line = unicode::trimmingWhiteSpace(*raw);
    if (line.empty() || line.starts_with("\\data\\")) continue;
    if (line == "\\end\\") break;
    if (line.front() == '\\') {
      section = line;
      continue;
    }
    if (line.starts_with("ngram ")) continue;
    const std::vector<std::string> fields = tabFields(line);
    const auto value = wholeCFloat(fields[0]);
    if (!value) {
      arpaLogger().warning("Skipping malformed ARPA line: " + line);
      continue;
    }
    const Entry entry{*value * log10ToNat, 0};
    if (section == "\\1-grams:") {
      if (fields.size() >= 2) model.unigrams[fields[1]] = {entry.logProb, backoffOf(fields, 2)};
    } else if (section == "\\2-grams:") {
      const size_t space = fields.size() >= 2 ? fields[1].find(' ') : std::string::npos;
      const bool twoWords = space != std::string::npos && space > 0 && space + 1 < fields[1].size() &&
                            fields[1].find(' ', space + 1) == std::string::npos;
      if (twoWords) {
        // The ordinary layout: both words in one field, separated by a space.
        model.bigrams[fields[1].substr(0, space)][fields[1].substr(space + 1)] = {entry.logProb, backoffOf(fields, 2)};
      } else if (fields.size() >= 3) {
        model.bigrams[fields[1]][fields[2]] = {entry.logProb, backoffOf(fields, 3)};
      }
    }
  }
  return model;
}

float ARPALanguageModel::score(const std::string& word, const std::optional<std::string>& prev) const {
  float backoff = 0;
  if (prev) {
    if (auto it = bigrams.find(*prev); it != bigrams.end()) {
      if (auto hit = it->second.find(word); hit != it->second.end()) return hit->second.logProb;
    }
    if (auto it = unigrams.find(*prev); it != unigrams.end()) backoff = it->second.backoff;
  }
  auto it = unigrams.find(word);
  return backoff + (it == unigrams.end() ? unkLogProb : it->second.logProb);
}

}  // namespace sonveil
