#include "sonveil/tts/pocket/testing/spm_trainer.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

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

}  // namespace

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
                                    int vocabSize) {
  const auto corpus = dir / "corpus.txt";
  writeLines(corpus, lines);
  const auto prefix = dir / "spm";
  std::ostringstream cmd;
  cmd << "spm_train --input=" << quoted(corpus) << " --model_prefix=" << quoted(prefix)
      << " --model_type=unigram --vocab_size=" << vocabSize
      << " --normalization_rule_name=identity --remove_extra_whitespaces=false --byte_fallback=true"
      << " --hard_vocab_limit=false --character_coverage=1.0 --num_threads=1 --minloglevel=2"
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
