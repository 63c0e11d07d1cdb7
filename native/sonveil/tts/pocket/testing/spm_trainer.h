#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A real unigram SentencePiece model made with the sentencepiece programs, for tests and
// benchmarks that compare against them.
namespace sonveil::testing {

// Deterministic sentences from a small vocabulary (English words and some accented ones).
std::vector<std::string> spmCorpus(size_t lines, unsigned seed = 1);

// Real mixed text: unique lines of the documentation under /usr/share/doc (gzip-compressed
// files included), read in path order, about `bytes` in all, with every line that holds a
// character outside ASCII kept (up to half the budget) so that many scripts take part.
// Lines that this tokenizer segments differently from the sentencepiece programs on purpose
// are left out: those with a scalar that canonical composition may change, and those
// holding the text of a control or byte piece ("<s>", "</s>", "<unk>", "<0x").
std::vector<std::string> spmDocCorpus(size_t bytes, const std::filesystem::path& root = "/usr/share/doc");

// Whether spm_train and spm_encode are on PATH.
bool spmToolsAvailable();

// Trains a byte-fallback unigram model without normalization on `lines` in `dir`; returns
// the model file. Throws std::runtime_error when training fails.
std::filesystem::path trainSpmModel(const std::filesystem::path& dir, const std::vector<std::string>& lines,
                                    int vocabSize = 800, double characterCoverage = 1.0);

// spm_encode's ids for each line.
std::vector<std::vector<int>> spmEncodeIds(const std::filesystem::path& model, const std::filesystem::path& dir,
                                           const std::vector<std::string>& lines);

}  // namespace sonveil::testing
