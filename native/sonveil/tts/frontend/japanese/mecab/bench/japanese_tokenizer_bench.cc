// The Japanese tokenizer on the full system dictionary (Debian mecab-ipadic-utf8), next to the
// `mecab` command on the same dictionary and text when it is installed:
//   - opening the dictionary, in this process (median of many opens) and as a whole process on
//     an empty text;
//   - tokenizing about 1 MB of text line by line, in this process and as a whole process (each
//     program starts, opens the dictionary, tokenizes and writes its words to /dev/null);
//   - the peak resident memory of each whole process;
//   - agreement: the words and their feature fields 1 and 2 of every line, ours against mecab's.
//
//   japanese_tokenizer_bench [--dict DIR] [--text FILE] [--bytes N] [--save FILE]
//     DIR defaults to /var/lib/mecab/dic/ipadic-utf8; without --text a text of N bytes (default
//     1 MiB) is generated from a fixed vocabulary, one to four sentences per line; --save keeps
//     the text used.
//   japanese_tokenizer_bench --run DIR FILE   (the whole-process run: words to standard output)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sonveil/tts/frontend/japanese/mecab/japanese_tokenizer.h"

namespace {

using sonveil::JapaneseMecabDictionary;
using sonveil::JapaneseTokenizer;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One line per word: the surface, then fields 1 and 2 of a dictionary word's features, or "?"
// for an unknown word; "EOS" after each line of input. The same form is asked of mecab.
void writeWords(const std::vector<JapaneseTokenizer::Word>& words, std::string& out) {
  for (const auto& w : words) {
    out += w.surface;
    out += w.isUnknown ? "\t?\n" : "\t" + w.pron + "\t" + w.kana + "\n";
  }
  out += "EOS\n";
}

int runWholeProcess(const char* dir, const char* file) {
  const JapaneseTokenizer tokenizer(std::make_shared<const JapaneseMecabDictionary>(dir));
  std::ifstream in(file, std::ios::binary);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    out.clear();
    writeWords(tokenizer.tokenize(line), out);
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  return 0;
}

// A fixed vocabulary put together by a seeded generator: the same text on every run.
std::string generatedText(std::size_t bytes) {
  const std::vector<std::string> subjects = {
      "私は", "彼女は", "田中さんは", "先生が", "子供たちは", "この会社は", "東京の人々は", "新しい政府は",
      "猫が", "兄は", "研究者たちは", "私たちの町では", "昨日の会議で部長は", "多くの学生が", "その国の経済は",
      "コンピューターは", "ソフトウェアエンジニアは", "日本の伝統文化は", "駅前のレストランは", "外国人観光客が"};
  const std::vector<std::string> objects = {
      "日本語を", "新しい本を", "美味しいラーメンを", "古い写真を", "環境問題について", "明日の天気を",
      "京都の寺を", "インターネットで情報を", "大切な手紙を", "友達と映画を", "駅までの道を", "電車の時刻表を",
      "データベースの設計を", "野菜と果物を", "子供の教育について", "音楽を", "国際会議の準備を", "新製品の価格を",
      "地震の被害を", "歴史の授業で戦争について"};
  const std::vector<std::string> verbs = {
      "勉強しています", "読みました", "食べたいと思います", "見つけました", "話し合いました", "調べてください",
      "訪れる予定です", "探しています", "書かなければなりません", "見に行きます", "教えてもらいました",
      "確認しましたか", "発表するそうです", "買ってきた", "考えなければならない", "聞いていた", "始めました",
      "決めるべきだろう", "報告しています", "学んだ"};
  const std::vector<std::string> extras = {
      "", "", "", "今日は", "毎朝", "2024年3月15日に", "しかし、", "そして", "ところで、", "午後3時から",
      "約1500人が参加し、", "残念ながら", "例えば", "夏休みに", "駅の近くで", "できるだけ早く", "「本当に？」と言いながら",
      "ＡＩの技術で", "iPhoneで", "第二次世界大戦の後、"};
  const std::vector<std::string> ends = {"。", "。", "。", "！", "？", "ね。", "よ。", "……。"};

  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  auto pick = [&](const std::vector<std::string>& list) -> const std::string& {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return list[(state >> 33) % list.size()];
  };
  std::string text;
  while (text.size() < bytes) {
    const int sentences = 1 + static_cast<int>(pick(ends).size() % 4);
    for (int s = 0; s < sentences; ++s) {
      text += pick(extras) + pick(subjects) + pick(extras) + pick(objects) + pick(verbs) + pick(ends);
    }
    text += '\n';
  }
  return text;
}

struct ProcessRun {
  bool ok = false;
  double seconds = 0;
  double peakMiB = 0;
};

// Runs a program with its standard output to `output` (a file name): wall time and peak memory.
ProcessRun runProcess(const std::vector<std::string>& args, const std::string& output) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen(output.c_str(), "w", stdout)) _exit(126);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  ProcessRun run;
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = secondsSince(start);
  run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// The best of five runs: the machine is shared, the fastest run is the least disturbed.
ProcessRun bestOf(const std::vector<std::string>& args, const std::string& output) {
  ProcessRun best;
  for (int i = 0; i < 5; ++i) {
    const ProcessRun run = runProcess(args, output);
    if (!run.ok) return run;
    if (!best.ok || run.seconds < best.seconds) best = run;
  }
  return best;
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// mecab prints "*" for an empty field; ours are empty.
std::string withoutStars(const std::string& text) {
  std::string out;
  for (const std::string& line : linesOf(text)) {
    std::string fixed;
    std::size_t start = 0;
    while (true) {
      const std::size_t tab = line.find('\t', start);
      const std::string field = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
      if (start > 0) fixed += '\t';
      fixed += field == "*" ? "" : field;
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    out += fixed + "\n";
  }
  return out;
}

// Lines of input whose words agree, and the first that does not.
void compareOutputs(const std::string& ours, const std::string& theirs, std::size_t inputLines) {
  const auto a = linesOf(ours), b = linesOf(withoutStars(theirs));
  std::size_t agree = 0, sentence = 0, firstDiffering = 0;
  bool same = true, anyDiffering = false;
  for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    const bool endA = a[i] == "EOS", endB = b[j] == "EOS";
    if (endA && endB) {
      if (same) ++agree;
      else if (!anyDiffering) anyDiffering = true, firstDiffering = sentence;
      ++sentence, same = true, ++i, ++j;
    } else if (endA || endB) {
      same = false;
      i += endA ? 0 : 1;
      j += endB ? 0 : 1;
    } else {
      same = same && a[i] == b[j];
      ++i, ++j;
    }
  }
  std::printf("agreement with mecab: %zu of %zu lines give the same words and features", agree, inputLines);
  if (anyDiffering) std::printf(" (first difference on line %zu)", firstDiffering + 1);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--run") == 0) return runWholeProcess(argv[2], argv[3]);

  std::filesystem::path dir = "/var/lib/mecab/dic/ipadic-utf8";
  std::string textFile, saveFile;
  std::size_t bytes = 1 << 20;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--dict") dir = argv[i + 1];
    else if (flag == "--text") textFile = argv[i + 1];
    else if (flag == "--bytes") bytes = std::stoul(argv[i + 1]);
    else if (flag == "--save") saveFile = argv[i + 1];
  }
  if (!std::filesystem::exists(dir / "sys.dic")) {
    std::fprintf(stderr, "no dictionary at %s (install mecab-ipadic-utf8)\n", dir.c_str());
    return 2;
  }

  const auto work = std::filesystem::temp_directory_path() / ("japanese-tokenizer-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(work);
  const std::string text = textFile.empty() ? generatedText(bytes) : readFile(textFile);
  const std::string input = (work / "input.txt").string(), empty = (work / "empty.txt").string();
  std::ofstream(input, std::ios::binary) << text;
  std::ofstream(empty, std::ios::binary).flush();
  if (!saveFile.empty()) std::ofstream(saveFile, std::ios::binary) << text;
  const std::vector<std::string> lines = linesOf(text);

  std::vector<double> opens;
  std::shared_ptr<const JapaneseMecabDictionary> dict;
  for (int i = 0; i < 50; ++i) {
    const auto t = Clock::now();
    dict = std::make_shared<const JapaneseMecabDictionary>(dir);
    opens.push_back(secondsSince(t));
  }
  std::printf("open, in process: %.3f ms (median of 50)\n", 1000 * median(opens));

  const JapaneseTokenizer tokenizer(dict);
  std::size_t words = 0;
  std::vector<double> runs;
  for (int r = 0; r < 6; ++r) {
    const auto t = Clock::now();
    words = 0;
    for (const std::string& line : lines) words += tokenizer.tokenize(line).size();
    if (r > 0) runs.push_back(secondsSince(t));  // the first run faults the dictionary's pages in
  }
  const double tokenizeSeconds = median(runs);
  std::printf("tokenize, in process: %.2f MB, %zu lines, %zu words in %.3f s (median of 5), %.2f MB/s\n",
              text.size() / 1e6, lines.size(), words, tokenizeSeconds, text.size() / 1e6 / tokenizeSeconds);

  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string ourOutput = (work / "ours.txt").string(), mecabOutput = (work / "mecab.txt").string();
  const ProcessRun ourOpen = bestOf({self, "--run", dir.string(), empty}, "/dev/null");
  const ProcessRun ourRun = bestOf({self, "--run", dir.string(), input}, "/dev/null");
  std::printf("whole process, ours:  empty text %.3f s; the text %.3f s, peak %.1f MiB%s\n", ourOpen.seconds,
              ourRun.seconds, ourRun.peakMiB, ourOpen.ok && ourRun.ok ? "" : " FAILED");

  const std::vector<std::string> mecab = {"mecab", "-d", dir.string()};
  auto withArgs = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = mecab;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  const ProcessRun mecabOpen = bestOf(withArgs({empty}), "/dev/null");
  if (!mecabOpen.ok) {
    std::printf("reference: skipped (install mecab)\n");
    std::filesystem::remove_all(work);
    return 0;
  }
  const ProcessRun mecabRun = bestOf(withArgs({input}), "/dev/null");
  std::printf("whole process, mecab: empty text %.3f s; the text %.3f s, peak %.1f MiB\n", mecabOpen.seconds,
              mecabRun.seconds, mecabRun.peakMiB);
  std::printf("ours / mecab: open %.2fx, text %.2fx, peak memory %.2fx\n", ourOpen.seconds / mecabOpen.seconds,
              ourRun.seconds / mecabRun.seconds, ourRun.peakMiB / mecabRun.peakMiB);

  runProcess({self, "--run", dir.string(), input}, ourOutput);
  runProcess(withArgs({"--node-format=%m\\t%f[1]\\t%f[2]\\n", "--unk-format=%m\\t?\\n", "--eos-format=EOS\\n",
                       input}),
             mecabOutput);
  compareOutputs(readFile(ourOutput), readFile(mecabOutput), lines.size());
  std::filesystem::remove_all(work);
  return 0;
}
