#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A real unigram SentencePiece model made with the sentencepiece programs, for tests and
// benchmarks that compare against them.
namespace sonveil::testing {

// Deterministic sentences from a small vocabulary (English words and some accented ones).
std::vector<std::string> spmCorpus(size_t lines, unsigned seed = 1);

// Whether spm_train and spm_encode are on PATH.
bool spmToolsAvailable();

// Trains a byte-fallback unigram model without normalization on `lines` in `dir`; returns
// the model file. Throws std::runtime_error when training fails.
std::filesystem::path trainSpmModel(const std::filesystem::path& dir, const std::vector<std::string>& lines,
                                    int vocabSize = 800);

// spm_encode's ids for each line.
std::vector<std::vector<int>> spmEncodeIds(const std::filesystem::path& model, const std::filesystem::path& dir,
                                           const std::vector<std::string>& lines);

}  // namespace sonveil::testing
