// Reads folders of written-to-spoken cases (`<lang>_<class>.txt`, one `written~spoken[~spoken]`
// a line) and prints how many of each class the grammar road reads as written there.
//   normwright_cases_report DIR [--failures | --exact-failures] [--lang xx] [--class name]
// A case agrees when the output equals one of its readings exactly; the "trimmed" column also
// counts outputs that differ only in white space at either end.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "normwright/normwright.h"

namespace {

std::string trimmed(const std::string& s) {
  const auto begin = s.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  return s.substr(begin, s.find_last_not_of(' ') - begin + 1);
}

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t at; (at = line.find('~', start)) != std::string::npos; start = at + 1) fields.push_back(line.substr(start, at - start));
  fields.push_back(line.substr(start));
  return fields;
}

std::string normalize(const std::string& text, const std::string& language) {
  char* out = nemo_tn_fst(text.c_str(), language.c_str());
  if (out == nullptr) return "<null>";
  std::string result(out);
  nemo_free_string(out);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR [--failures | --exact-failures] [--lang xx] [--class name]\n", argv[0]);
    return 2;
  }
  bool failures = false, exactFailures = false;
  std::string onlyLanguage, onlyClass;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--failures") == 0) failures = true;
    else if (std::strcmp(argv[i], "--exact-failures") == 0) failures = exactFailures = true;
    else if (std::strcmp(argv[i], "--lang") == 0 && i + 1 < argc) onlyLanguage = argv[++i];
    else if (std::strcmp(argv[i], "--class") == 0 && i + 1 < argc) onlyClass = argv[++i];
  }
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (std::filesystem::directory_iterator it(argv[1], error), end; !error && it != end; it.increment(error))
    if (it->path().extension() == ".txt") files.push_back(it->path());
  if (error) {
    std::fprintf(stderr, "%s: can't read the cases folder %s: %s (give the folder of the .txt case files)\n", argv[0],
                 argv[1], error.message().c_str());
    return 2;
  }
  std::sort(files.begin(), files.end());
  size_t allCases = 0, allExact = 0, allTrimmed = 0;
  for (const auto& path : files) {
    const std::string stem = path.stem().string();
    const auto cut = stem.find('_');
    if (cut == std::string::npos) continue;
    const std::string language = stem.substr(0, cut), cls = stem.substr(cut + 1);
    if ((!onlyLanguage.empty() && language != onlyLanguage) || (!onlyClass.empty() && cls != onlyClass)) continue;
    std::ifstream in(path);
    size_t cases = 0, exact = 0, trim = 0;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const auto fields = split(line);
      if (fields.size() < 2) continue;
      ++cases;
      const std::string got = normalize(fields[0], language);
      bool same = false, sameTrimmed = false;
      for (size_t f = 1; f < fields.size(); ++f) {
        same = same || got == fields[f];
        sameTrimmed = sameTrimmed || trimmed(got) == trimmed(fields[f]);
      }
      exact += same;
      trim += sameTrimmed;
      if (failures && !(exactFailures ? same : sameTrimmed))
        std::cout << language << "_" << cls << "\t" << fields[0] << "\n  want: [" << fields[1] << "]\n  got:  [" << got << "]\n";
    }
    allCases += cases;
    allExact += exact;
    allTrimmed += trim;
    std::printf("%-18s %4zu/%-4zu exact  %4zu trimmed  %5.1f%%\n", stem.c_str(), exact, cases, trim,
                cases ? 100.0 * static_cast<double>(trim) / static_cast<double>(cases) : 0.0);
  }
  std::printf("%-18s %4zu/%-4zu exact  %4zu trimmed  %5.1f%%\n", "all", allExact, allCases, allTrimmed,
              allCases ? 100.0 * static_cast<double>(allTrimmed) / static_cast<double>(allCases) : 0.0);
  return 0;
}
