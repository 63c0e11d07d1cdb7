#include "sonveil/tts/pocket/testing/spm_trainer.h"

#include "sonveil/tts/pocket/unicode_text.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <unordered_set>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace sonveil::testing {
namespace {

const char* const kWords[] = {
    "the",     "quick",   "brown",  "fox",    "jumps",  "over",    "lazy",     "dog",     "speech", "model",
    "voice",   "sound",   "frame",  "token",  "cache",  "piece",   "morning",  "evening", "river",  "mountain",
    "city",    "street",  "window", "garden", "music",  "silence", "language", "number",  "small",  "large",
    "happy",   "quiet",   "early",  "late",   "always", "never",   "maybe",    "today",   "tomorrow", "yesterday",
    "caf\u00e9", "na\u00efve", "\u00e9t\u00e9", "gar\u00e7on", "fa\u00e7ade", "\u00fcber", "ni\u00f1o",
    "se\u00f1or", "cr\u00e8me", "d\u00e9j\u00e0", "co\u00f6perate", "r\u00e9sum\u00e9",
};

std::string quoted(const std::filesystem::path& p) {
  std::string out(1, '\'');
  out.append(p.string());
  out.push_back('\'');
  return out;
}

void writeLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file, std::ios::binary);
  for (const std::string& line : lines) out << line << '\n';
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string readMaybeCompressed(const std::filesystem::path& file) {
  std::string out;
  gzFile in = gzopen(file.c_str(), "rb");  // reads plain files as they are
  if (!in) return out;
  char buffer[1 << 16];
  for (int got; (got = gzread(in, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(got));
  gzclose(in);
  return out;
}

bool usableLine(const std::string& line) {
  if (line.empty() || line.find_first_of(std::string("\r\0", 2)) != std::string::npos) return false;
  for (const char* piece : {"<s>", "</s>", "<unk>", "<0x"})
    if (line.find(piece) != std::string::npos) return false;
  if (!pocket::isValidUtf8(std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(line.data()),
                                                          line.size())))
    return false;
  for (char32_t c : pocket::decodeUtf8(line))
    if (pocket::mayChangeUnderNfc(c)) return false;
  return true;
}

}  // namespace

std::vector<std::string> spmDocCorpus(size_t bytes, const std::filesystem::path& root) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec) && !it->is_symlink(ec)) files.push_back(it->path());
  std::sort(files.begin(), files.end());

  std::unordered_set<std::string> seen;
  std::vector<std::string> ascii, other;
  size_t asciiBytes = 0, otherBytes = 0;
  const size_t otherBudget = bytes / 2;
  // Both budgets only fill up: a line whose kind has no room left never gets in, so it is
  // neither checked nor remembered (most lines once the ASCII half is full), and the walk ends
  // once neither kind has room.
  const auto otherRoom = [&] { return otherBytes < otherBudget; };
  const auto asciiRoom = [&] { return asciiBytes + otherBytes < bytes && asciiBytes < bytes - otherBudget; };
  for (const auto& file : files) {
    if (asciiBytes + otherBytes >= bytes || (!otherRoom() && !asciiRoom())) break;
    const std::string text = readMaybeCompressed(file);
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string_view view(text.data() + start, end - start);
      start = end + 1;
      const bool isAscii = std::all_of(view.begin(), view.end(), [](char c) { return (c & 0x80) == 0; });
      if (!(isAscii ? asciiRoom() : otherRoom())) continue;
      std::string line(view);
      if (!usableLine(line) || !seen.insert(line).second) continue;
      if (isAscii) {
        asciiBytes += line.size() + 1;
        ascii.push_back(std::move(line));
      } else {
        otherBytes += line.size() + 1;
        other.push_back(std::move(line));
      }
    }
  }
  // Interleave so that any prefix of the corpus is mixed too.
  std::vector<std::string> out;
  out.reserve(ascii.size() + other.size());
  size_t a = 0, o = 0;
  while (a < ascii.size() || o < other.size()) {
    const bool takeOther = o < other.size() && (a == ascii.size() || o * ascii.size() <= a * other.size());
    out.push_back(std::move(takeOther ? other[o++] : ascii[a++]));
  }
  return out;
}

std::vector<std::string> spmCorpus(size_t lines, unsigned seed) {
  std::mt19937 rng(seed);
  const size_t wordCount = sizeof kWords / sizeof kWords[0];
  std::vector<std::string> out;
  for (size_t i = 0; i < lines; ++i) {
    const int words = 3 + static_cast<int>(rng() % 10);
    std::string line;
    for (int w = 0; w < words; ++w) {
      if (w) line += ' ';
      std::string word = kWords[rng() % wordCount];
      if (w == 0 && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 'a' + 'A');
      line += word;
      if (w + 1 < words && rng() % 7 == 0) line += ',';
    }
    line += (rng() % 5 == 0) ? "?" : ".";
    out.push_back(line);
  }
  return out;
}

bool spmToolsAvailable() {
  return std::system("command -v spm_train >/dev/null 2>&1 && command -v spm_encode >/dev/null 2>&1") == 0;
}

std::filesystem::path trainSpmModel(const std::filesystem::path& dir, const std::vector<std::string>& lines,
                                    int vocabSize, double characterCoverage) {
  const auto corpus = dir / "corpus.txt";
  writeLines(corpus, lines);
  const auto prefix = dir / "spm";
  std::ostringstream cmd;
  cmd << "spm_train --input=" << quoted(corpus) << " --model_prefix=" << quoted(prefix)
      << " --model_type=unigram --vocab_size=" << vocabSize
      << " --normalization_rule_name=identity --remove_extra_whitespaces=false --byte_fallback=true"
      << " --hard_vocab_limit=false --character_coverage=" << characterCoverage << " --num_threads=1 --minloglevel=2"
      << " > " << quoted(dir / "train.log") << " 2>&1";
  if (std::system(cmd.str().c_str()) != 0) throw std::runtime_error("spm_train failed; see " + (dir / "train.log").string());
  return prefix.string() + ".model";
}

std::vector<std::vector<int>> spmEncodeIds(const std::filesystem::path& model, const std::filesystem::path& dir,
                                           const std::vector<std::string>& lines) {
  const auto input = dir / "encode_in.txt", output = dir / "encode_out.txt";
  writeLines(input, lines);
  const std::string cmd = "spm_encode --model=" + quoted(model) + " --output_format=id < " + quoted(input) + " > " +
                          quoted(output) + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) throw std::runtime_error("spm_encode failed");
  std::ifstream in(output);
  std::vector<std::vector<int>> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<int> ids;
    int id;
    while (fields >> id) ids.push_back(id);
    out.push_back(std::move(ids));
  }
  return out;
}

}  // namespace sonveil::testing
