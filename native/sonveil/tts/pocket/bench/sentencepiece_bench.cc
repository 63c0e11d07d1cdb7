// The SentencePiece tokenizer against spm_encode on the same text: about 5 MB of mixed lines
// from /usr/share/doc, an 8k unigram model trained without normalization by spm_train. Prints
// the seconds of both (best of three runs, one thread each; the ratio counts loading the
// model and writing the ids as text, as spm_encode does) and how many lines agree.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "sonveil/tts/pocket/sentence_piece.h"
#include "sonveil/tts/pocket/testing/spm_trainer.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// Best wall time of three runs of a shell command.
double timeCommand(const std::string& command) {
  double best = 1e300;
  for (int run = 0; run < 3; ++run) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
    best = std::min(best, secondsSince(start));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (!sonveil::testing::spmToolsAvailable()) {
    std::cout << "spm_train/spm_encode not installed: nothing to compare\n";
    return 0;
  }
  const size_t bytes = argc > 1 ? std::stoul(argv[1]) : 5'000'000;
  const fs::path dir = fs::temp_directory_path() / ("pocket_spm_compare_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  try {
    const std::vector<std::string> lines = sonveil::testing::spmDocCorpus(bytes);
    size_t textBytes = 0;
    for (const std::string& line : lines) textBytes += line.size() + 1;
    std::cout << "corpus: " << lines.size() << " lines, " << textBytes << " bytes\n";
    const fs::path model = sonveil::testing::trainSpmModel(dir, lines, 8000, 0.9995);
    const fs::path input = dir / "encode_in.txt", output = dir / "encode_out.txt", empty = dir / "empty.txt";
    {
      std::ofstream out(input, std::ios::binary);
      for (const std::string& line : lines) out << line << '\n';
      std::ofstream(empty).flush();
    }

    const std::string encode = "spm_encode --model=" + quoted(model) + " --output_format=id < ";
    const double spmStartup = timeCommand(encode + quoted(empty) + " > /dev/null");
    const double spmTotal = timeCommand(encode + quoted(input) + " > " + quoted(output));

    std::ifstream in(model, std::ios::binary);
    const std::string modelBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto start = Clock::now();
    const sonveil::SentencePieceTokenizer tokenizer(modelBytes);
    const double load = secondsSince(start);
    std::vector<std::vector<int>> ours(lines.size());
    double encodeSeconds = 1e300;
    for (int run = 0; run < 3; ++run) {
      start = Clock::now();
      for (size_t i = 0; i < lines.size(); ++i) ours[i] = tokenizer.encode(lines[i]);
      encodeSeconds = std::min(encodeSeconds, secondsSince(start));
    }

    // Like spm_encode: ids written as text, one line per input line.
    double withOutput = 1e300;
    for (int run = 0; run < 3; ++run) {
      start = Clock::now();
      std::string text;
      char number[16];
      for (const std::string& line : lines) {
        const std::vector<int> ids = tokenizer.encode(line);
        for (size_t k = 0; k < ids.size(); ++k) {
          if (k) text.push_back(' ');
          text.append(number, static_cast<size_t>(std::snprintf(number, sizeof number, "%d", ids[k])));
        }
        text.push_back('\n');
      }
      std::ofstream(dir / "ours_out.txt", std::ios::binary) << text;
      withOutput = std::min(withOutput, secondsSince(start));
    }

    std::ifstream expected(output);
    std::string row;
    size_t agree = 0, index = 0;
    std::vector<size_t> differing;
    for (; std::getline(expected, row) && index < lines.size(); ++index) {
      std::istringstream fields(row);
      const std::vector<int> ids{std::istream_iterator<int>(fields), std::istream_iterator<int>()};
      if (ids == ours[index]) ++agree;
      else if (differing.size() < 5) differing.push_back(index);
    }
    const double mb = static_cast<double>(textBytes) / 1e6;
    std::cout << "ours:       load " << load << " s, encode " << encodeSeconds << " s (" << mb / encodeSeconds
              << " MB/s), " << withOutput << " s with the ids written as text\n"
              << "spm_encode: " << spmTotal << " s with its start-up of " << spmStartup << " s ("
              << mb / (spmTotal - spmStartup) << " MB/s without it)\n"
              << "ratio ours/spm_encode: " << (load + withOutput) / spmTotal << " (encoding alone "
              << encodeSeconds / (spmTotal - spmStartup) << ")\n"
              << "lines agreeing: " << agree << " of " << lines.size() << "\n";
    for (size_t i : differing) std::cout << "  differs: " << lines[i] << "\n";
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    fs::remove_all(dir);
    return 1;
  }
  fs::remove_all(dir);
  return 0;
}
