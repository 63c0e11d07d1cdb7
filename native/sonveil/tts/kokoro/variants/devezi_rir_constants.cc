#include "sonveil/tts/kokoro/variants/devezi_rir_constants.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "sonveil/hub/repo.h"

namespace sonveil {
namespace {

// Voice data known here. The full lists hold more ids (54 English, 103 Mandarin with three
// word-named ids before the numbered ones, 5 Japanese, 3 Spanish) whose names are the model
// publisher's; they are to be completed from the model repository.
const std::vector<std::string> kEnglishVoicesKnown{"af_heart", "ff_siwis", "jf_alpha"};
const std::vector<std::string> kJapaneseVoicesKnown{"jf_alpha"};
const std::vector<std::string> kSpanishVoicesKnown{};
const std::vector<std::string> kFrenchVoices{"ff_siwis"};

// The numbered Mandarin voices 001...100 that are female; the others are male.
constexpr std::pair<int, int> kMandarinFemaleRanges[] = {
    {1, 8},   {17, 19}, {21, 24}, {26, 28}, {32, 32}, {36, 36}, {38, 40}, {42, 44}, {46, 49},
    {51, 51}, {59, 60}, {67, 67}, {70, 79}, {83, 88}, {90, 90}, {92, 94}, {99, 99}};

bool isMandarinFemale(int number) {
  return std::any_of(std::begin(kMandarinFemaleRanges), std::end(kMandarinFemaleRanges),
                     [&](const auto& r) { return number >= r.first && number <= r.second; });
}

std::vector<std::string> numberedMandarinVoices() {
  std::vector<std::string> female;
  std::vector<std::string> male;
  for (int n = 1; n <= 100; ++n) {
    char id[8];
    std::snprintf(id, sizeof id, "%03d", n);
    const bool isFemale = isMandarinFemale(n);
    (isFemale ? female : male).push_back((isFemale ? "zf_" : "zm_") + std::string(id));
  }
  female.insert(female.end(), male.begin(), male.end());
  return female;
}

}  // namespace

std::string_view DeveziRirConstants::defaultVoiceSpanish() {
  return spanishVoices().empty() ? std::string_view() : std::string_view(spanishVoices().front());
}

const std::vector<std::string>& DeveziRirConstants::englishVoices() { return kEnglishVoicesKnown; }

const std::vector<std::string>& DeveziRirConstants::mandarinVoices() {
  static const std::vector<std::string> voices = numberedMandarinVoices();
  return voices;
}

const std::vector<std::string>& DeveziRirConstants::japaneseVoices() { return kJapaneseVoicesKnown; }
const std::vector<std::string>& DeveziRirConstants::spanishVoices() { return kSpanishVoicesKnown; }
const std::vector<std::string>& DeveziRirConstants::frenchVoices() { return kFrenchVoices; }

std::string DeveziRirConstants::g2pRemoteRepo() { return Repo(Repo::kokoro).remotePath(); }

std::string DeveziRirConstants::g2pRemoteSubdir() {
  return Repo(Repo::deveziRirZh).subPath().value_or("") + "/assets";
}

std::string DeveziRirConstants::g2pwRemoteSubdir() {
  return Repo(Repo::deveziRirZh).subPath().value_or("") + "/g2pw";
}

std::string DeveziRirConstants::japaneseG2PRemoteSubdir() {
  return Repo(Repo::deveziRirJa).subPath().value_or("") + "/assets";
}

const std::vector<std::string>& DeveziRirConstants::japaneseG2PFiles() {
  static const std::vector<std::string> files{
      std::string(japaneseSystemDictionaryFile), std::string(japaneseUnknownDictionaryFile),
      std::string(japaneseCharCategoryFile), std::string(japaneseConnectionMatrixFile),
      std::string(japaneseWordListFile)};
  return files;
}

}  // namespace sonveil
