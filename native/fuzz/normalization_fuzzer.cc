// Grammar normalization of arbitrary text. The first byte picks the language of the
// written-to-spoken grammar, or the running-text normalizer; the rest is the text, cut at 2 KB
// so each run stays short (long text has its own tests).
#include <cstdint>
#include <string>

#include "normwright/normwright.h"

namespace {

const char* const kLanguages[] = {"en", "zh", "ja", "fr", "es", "de", "hi"};
constexpr size_t kChoices = sizeof(kLanguages) / sizeof(kLanguages[0]) + 1;

}  // namespace

// Every grammar and word table is built once, before fuzzing starts: a first call is not charged
// to whichever input happens to reach a language first.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  for (const char* code : kLanguages) nemo_free_string(nemo_tn_fst("1", code));
  nemo_free_string(nemo_normalize_sentence("one"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, std::min<size_t>(size - 1, 2048));
  const size_t choice = data[0] % kChoices;
  char* result = choice < kChoices - 1 ? nemo_tn_fst(text.c_str(), kLanguages[choice]) : nemo_normalize_sentence(text.c_str());
  nemo_free_string(result);
  return 0;
}
