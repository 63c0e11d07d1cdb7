// Builds the LuxTTS grapheme-to-phoneme value from the generated resources (inflate and parse),
// which a manager does once: reports the time per build and the heap the value holds, and the
// phonemes of a text when one is given.
//
//   sonveil_luxtts_lexicon_bench [repetitions] [text]

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/base/error.h"
#include "sonveil/tts/luxtts/luxtts_g2p.h"

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  try {
    double best = 1e300;
    double total = 0;
    std::size_t held = 0;
    std::size_t entries = 0;
    for (int i = 0; i < repetitions; ++i) {
      const std::size_t before = mallinfo2().uordblks;
      const auto start = std::chrono::steady_clock::now();
      auto g2p = std::make_unique<sonveil::LuxTtsG2p>();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      held = mallinfo2().uordblks - before;
      entries = g2p->entries.size();
      best = std::min(best, ms);
      total += ms;
    }
    if (argc > 2) {
      const sonveil::LuxTtsG2p g2p;
      std::printf("%s\n", g2p.phonemize(argv[2]).c_str());
    }
    std::printf("entries %zu\nbuild ms: best %.1f mean %.1f (%d runs)\nheap held %.1f MiB\n", entries, best,
                total / repetitions, repetitions, static_cast<double>(held) / (1024.0 * 1024.0));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", platform::describe(e).c_str());
    return 1;
  }
  return 0;
}
