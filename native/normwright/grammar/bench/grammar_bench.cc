// Time per call of the engine and of the whole driver road over a generated grammar pair; first
// calls and memory of the built-in languages; throughput on long texts.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "normwright/grammar/core/builder.h"
#include "normwright/grammar/driver.h"
#include "normwright/grammar/engine.h"
#include "normwright/grammar/testing/tiny_grammars.h"
#include "normwright/grammar/grammar_interface.h"
#include "normwright/grammar/grammar_set.h"
#include "normwright/normwright.h"

namespace {

using namespace normwright::grammar;
using namespace normwright::grammar::builder;

struct Grammars {
  Transducer classifier;
  Transducer verbalizer;
  std::string sentence;
};

// A classifier that tags ~9000 known words as "cardinal" readings and every other lower-case
// word as a name; about 100k arcs.
const Grammars& grammars() {
  static const Grammars g = [] {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::uniform_int_distribution<int> length(4, 10);
    std::vector<std::pair<std::string, std::string>> known;
    for (int i = 0; i < 9000; ++i) {
      std::string w;
      for (int k = length(random); k > 0; --k) w.push_back(static_cast<char>(letter(random)));
      known.emplace_back(w, "reading " + std::to_string(i));
    }
    const Rule word = plus(byteRange('a', 'z'));
    const Rule token =
        insert("tokens { ") +
        (weighted(insert("cardinal { integer: \"") + stringMap(known) + insert("\" }"), 1) |
         weighted(insert("name: \"") + word + insert("\""), 100)) +
        insert(" }");
    const Transducer verbalizer = testing::tinyVerbalizer(byteRange(' ', '~'));
    std::string sentence;
    for (int i = 0; i < 20; ++i) {
      if (!sentence.empty()) sentence += ' ';
      sentence += i % 3 == 0 ? known[static_cast<size_t>(i * 97)].first : "plain";
    }
    return Grammars{finish(optimize(token + star(erase(" ") + token))), verbalizer, sentence};
  }();
  return g;
}

void BM_ApplyClassifier(benchmark::State& state) {
  const auto& g = grammars();
  size_t arcs = 0;
  for (int64_t s = 0; s < g.classifier.numStates(); ++s) arcs += g.classifier.arcs(s).size();
  state.counters["grammar_arcs"] = static_cast<double>(arcs);
  for (auto _ : state) benchmark::DoNotOptimize(engine::apply(g.classifier, g.sentence));
}
BENCHMARK(BM_ApplyClassifier)->Unit(benchmark::kMicrosecond);

void BM_DriverNormalize(benchmark::State& state) {
  const auto& g = grammars();
  for (auto _ : state) {
    benchmark::DoNotOptimize(driver::normalize(g.classifier, g.verbalizer, nullptr, g.sentence, " "));
  }
}
BENCHMARK(BM_DriverNormalize)->Unit(benchmark::kMicrosecond);

// First-use cost of one bundled grammar: its stored search form checked where it lies.
void BM_LoadBundledGrammar(benchmark::State& state) {
  const bundled_grammars::Grammar& stored = *bundled_grammars::all()[static_cast<size_t>(state.range(0))];
  state.SetLabel(stored.name);
  for (auto _ : state) benchmark::DoNotOptimize(loadOrDie(stored));
  state.counters["stored_KiB"] = static_cast<double>(stored.size) / 1024;
}
BENCHMARK(BM_LoadBundledGrammar)->DenseRange(0, 15)->Unit(benchmark::kMillisecond);

void BM_EnglishSentence(benchmark::State& state) {
  const std::string sentence =
      "On Jan. 5th, 2024 I paid $5.50 for 3 coffees at 7:05 pm, and the 2nd bill was 1,234 dollars or 50% more.";
  en::normalize(sentence);  // grammars built outside the timing
  for (auto _ : state) benchmark::DoNotOptimize(en::normalize(sentence));
}
BENCHMARK(BM_EnglishSentence)->Unit(benchmark::kMillisecond);

const std::vector<std::pair<const char*, const char*>> kSentences = {
    {"en", "I paid $5.50 at 7:05 pm on Jan. 5th, 2024, for 3 coffees."},
    {"zh", "我在2024年买了3个苹果，花了12.5元，占50%。"},
    {"ja", "2024年に15人が来て、3.5時間いました。"},
    {"fr", "J'ai acheté 21 livres pour 80 euros le 1er mai, soit 3,5 fois plus."},
    {"es", "Compré 21 libros por 500 euros en 2024, unas 3,5 veces más."},
    {"de", "Ich habe 2024 insgesamt 21 Bücher für 101 Euro gekauft, 3,5 mal mehr."},
    {"hi", "मेरे पास 25 किताबें और २१ कलम हैं, कुल 100000 रुपये।"}};

double residentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The process's peak resident memory since the last reset, in MiB; the reset asks the kernel to
// start the peak again from now (false where it may not).
double peakMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

bool resetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

// Memory one call needs beyond its text and its result: the peak during the call over the
// resident memory before it, less the result's bytes.
void reportCallMemory(benchmark::State& state, size_t inputBytes, size_t outputBytes, double before) {
  const double peak = peakMiB();
  state.counters["peak_MiB"] = peak;
  const double working = peak - before - static_cast<double>(outputBytes) / (1 << 20);
  state.counters["working_MiB"] = working;
  state.counters["working_bytes_per_byte"] = working * (1 << 20) / static_cast<double>(inputBytes);
}

// The first call of each language in this process, made in main before any benchmark builds a
// grammar: what a program waits on its first text in a language; then the first real text of
// 4 KB after it and the same text warm. Each language in a thread of its own, so that none
// finds the search's work space already grown by another. Then what all seven hold.
struct FirstCalls {
  std::vector<double> ms;
  std::vector<double> firstTextMs;
  std::vector<double> warmTextMs;
  double residentBefore = 0;
  double residentAfter = 0;
};

FirstCalls& firstCalls() {
  static FirstCalls calls;
  return calls;
}

std::string textOf(size_t language, size_t bytes);

double msSince(std::chrono::steady_clock::time_point begin) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

void measureFirstCalls() {
  FirstCalls& calls = firstCalls();
  calls.residentBefore = residentMiB();
  for (size_t language = 0; language < kSentences.size(); ++language) {
    std::thread([&calls, language] {
      const auto& [code, sentence] = kSentences[language];
      auto begin = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(tn_fst(sentence, code));
      calls.ms.push_back(msSince(begin));
      const std::string text = textOf(language, 4096);
      begin = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(tn_fst(text, code));
      calls.firstTextMs.push_back(msSince(begin));
      double warm = std::numeric_limits<double>::infinity();
      for (int i = 0; i < 3; ++i) {
        begin = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(tn_fst(text, code));
        warm = std::min(warm, msSince(begin));
      }
      calls.warmTextMs.push_back(warm);
    }).join();
  }
  calls.residentAfter = residentMiB();
}

void BM_FirstCall(benchmark::State& state) {
  const auto language = static_cast<size_t>(state.range(0));
  state.SetLabel(kSentences[language].first);
  for (auto _ : state) state.SetIterationTime(firstCalls().ms[language] / 1000);
}
BENCHMARK(BM_FirstCall)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The first 4 KB text of each language, right after its first call; warm_ms is the same text
// once the search's work space and the grammar's pages are in.
void BM_FirstText(benchmark::State& state) {
  const auto language = static_cast<size_t>(state.range(0));
  state.SetLabel(kSentences[language].first);
  const FirstCalls& calls = firstCalls();
  for (auto _ : state) state.SetIterationTime(calls.firstTextMs[language] / 1000);
  state.counters["warm_ms"] = calls.warmTextMs[language];
  state.counters["times_warm"] = calls.firstTextMs[language] / calls.warmTextMs[language];
}
BENCHMARK(BM_FirstText)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Resident memory before the first calls and after every language has been used once.
void BM_AllSevenResident(benchmark::State& state) {
  const FirstCalls& calls = firstCalls();
  double total = 0;
  for (const double ms : calls.ms) total += ms;
  for (auto _ : state) state.SetIterationTime(total / 1000);
  state.counters["resident_before_MiB"] = calls.residentBefore;
  state.counters["resident_after_MiB"] = calls.residentAfter;
  state.counters["growth_MiB"] = calls.residentAfter - calls.residentBefore;
}
BENCHMARK(BM_AllSevenResident)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// One sentence per language through the whole grammar road (grammars already built).
void BM_LanguageSentence(benchmark::State& state) {
  const auto& [code, sentence] = kSentences[static_cast<size_t>(state.range(0))];
  state.SetLabel(code);
  tn_fst(sentence, code);
  for (auto _ : state) benchmark::DoNotOptimize(tn_fst(sentence, code));
}
BENCHMARK(BM_LanguageSentence)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// A text of about `bytes` bytes: the language's sentence repeated, cut at a sentence end.
std::string textOf(size_t language, size_t bytes) {
  static const std::vector<const char*> kParagraphs = {
      "On Jan. 5th, 2024 I paid $5.50 for 3 coffees at 7:05 pm, and the 2nd bill was 1,234 "
      "dollars or 50% more. We drove 12 km in 2.5 hours; that is -3 degrees. ",
      "我在2024年买了3个苹果，花了12.5元，占50%。他有100000001000个想法。",
      "2024年に15人が来て、3.5時間いました。全部で１２３４円です。",
      "J'ai acheté 21 livres pour 80 euros le 1er mai, soit 3,5 fois plus. Il y a 1 593 072 "
      "personnes. ",
      "Compré 21 libros por 500 euros en 2024, unas 3,5 veces más. Son 2.000.000 de personas. ",
      "Ich habe 2024 insgesamt 21 Bücher für 101 Euro gekauft, 3,5 mal mehr. Es sind 1000005 "
      "Leute. ",
      "मेरे पास 25 किताबें और २१ कलम हैं, कुल 100000 रुपये। यह ११२२३४५५६७ है। "};
  const std::string paragraph = kParagraphs[language];
  std::string text;
  while (text.size() + paragraph.size() <= bytes) text += paragraph;
  return text;
}

const std::vector<const char*> kCodes = {"en", "zh", "ja", "fr", "es", "de", "hi"};

// Throughput of the whole grammar road on 4 KB and 64 KB of one language; time should grow
// with the text, no faster.
void BM_LanguageText(benchmark::State& state) {
  const auto language = static_cast<size_t>(state.range(0));
  const std::string text = textOf(language, static_cast<size_t>(state.range(1)) * 1024);
  state.SetLabel(kCodes[language]);
  tn_fst("1", kCodes[language]);  // grammars built outside the timing
  for (auto _ : state) benchmark::DoNotOptimize(tn_fst(text, kCodes[language]));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  // The process's peak so far: it stays put as texts grow when memory is bounded.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_LanguageText)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 6, 1), {4, 64}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Long running text (1, 4 and 16 MB of English): time and the memory a call needs beyond its
// text and result, which stays put as the text grows.
void BM_LongTextMemory(benchmark::State& state) {
  const std::string text = textOf(0, static_cast<size_t>(state.range(0)) << 20);
  tn_fst("1", "en");
  size_t outputBytes = 0;
  double before = 0;
  for (auto _ : state) {
    before = residentMiB();
    if (!resetPeak()) state.SkipWithError("the peak of resident memory cannot be reset here");
    outputBytes = tn_fst(text, "en").value_or("").size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  reportCallMemory(state, text.size(), outputBytes, before);
}
BENCHMARK(BM_LongTextMemory)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Figures, signs and units without any white space (nothing to cut the text at): the search's
// memory stays bounded however long the run.
void BM_TextWithoutSpaces(benchmark::State& state) {
  const auto language = static_cast<size_t>(state.range(0));
  const std::string unit = "12+3=4kg/5%";
  std::string text;
  while (text.size() + unit.size() <= static_cast<size_t>(state.range(1)) * 1024) text += unit;
  state.SetLabel(kCodes[language]);
  tn_fst("1", kCodes[language]);
  size_t outputBytes = 0;
  double before = 0;
  for (auto _ : state) {
    before = residentMiB();
    resetPeak();
    outputBytes = tn_fst(text, kCodes[language]).value_or("").size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  reportCallMemory(state, text.size(), outputBytes, before);
}
BENCHMARK(BM_TextWithoutSpaces)
    ->ArgsProduct({{0, 1}, {64, 512, 1024}})
    ->Args({0, 16384})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// `count` spoken number words, as a long transcript of figures reads.
std::string numberWords(size_t count) {
  static const std::vector<const char*> kWords = {
      "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven",
      "twelve", "twenty", "thirty", "forty", "fifty", "hundred", "thousand", "million", "and"};
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    text += kWords[(i * 7) % kWords.size()];
  }
  return text;
}

// The English sentence pipeline (spoken to written) over 500 and 8,000 number words.
void BM_SentenceNumberWords(benchmark::State& state) {
  const std::string text = numberWords(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    char* out = nemo_normalize_sentence(text.c_str());
    benchmark::DoNotOptimize(out);
    nemo_free_string(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SentenceNumberWords)->Arg(500)->Arg(8000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same pipeline over 500 and 8,000 written numbers (8,000 are about 45 KB).
void BM_SentenceNumerals(benchmark::State& state) {
  std::string text;
  for (int64_t i = 0; i < state.range(0); ++i) {
    if (i > 0) text += ' ';
    text += std::to_string((i * 7919) % 100000);
  }
  for (auto _ : state) {
    char* out = nemo_normalize_sentence(text.c_str());
    benchmark::DoNotOptimize(out);
    nemo_free_string(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SentenceNumerals)->Arg(500)->Arg(8000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The English written-to-spoken sentence pipeline over running text (about 48 KB).
void BM_TnSentenceText(benchmark::State& state) {
  const std::string text = textOf(0, 48 * 1024);
  for (auto _ : state) {
    char* out = nemo_tn_normalize_sentence(text.c_str());
    benchmark::DoNotOptimize(out);
    nemo_free_string(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TnSentenceText)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same grammar inflated and parsed from its gzip archive, as the program loaded it before
// (last: it leaves the process's peak memory high).
void BM_LoadArchive(benchmark::State& state) {
  const bundled::Archive& archive = *bundled::all()[static_cast<size_t>(state.range(0))];
  state.SetLabel(archive.name);
  for (auto _ : state) benchmark::DoNotOptimize(loadOrDie(archive));
  state.counters["archive_KiB"] = static_cast<double>(archive.size) / 1024;
}
BENCHMARK(BM_LoadArchive)->Arg(0)->Arg(13)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  measureFirstCalls();  // before anything builds a grammar
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
