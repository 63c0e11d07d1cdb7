#include "sonveil/tts/kokoro/variants/devezi_rir_constants.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "sonveil/hub/repo.h"

namespace sonveil {
namespace {

// The published model's voice ids, each list in ascending byte order.
const std::vector<std::string> kEnglishVoices{
    "af_alloy", "af_aoede", "af_bella", "af_heart", "af_jessica", "af_kore",
    "af_nicole", "af_nova", "af_river", "af_sarah", "af_sky",
    "am_adam", "am_echo", "am_eric", "am_fenrir", "am_liam", "am_michael", "am_onyx", "am_puck", "am_santa",
    "bf_alice", "bf_emma", "bf_isabella", "bf_lily",
    "bm_daniel", "bm_fable", "bm_george", "bm_lewis",
    "ef_dora",
    "em_alex", "em_santa",
    "ff_siwis",
    "hf_alpha", "hf_beta",
    "hm_omega", "hm_psi",
    "if_sara",
    "im_nicola",
    "jf_alpha", "jf_gongitsune", "jf_nezumi", "jf_tebukuro",
    "jm_kumo",
    "pf_dora",
    "pm_alex", "pm_santa",
    "zf_xiaobei", "zf_xiaoni", "zf_xiaoxiao", "zf_xiaoyi",
    "zm_yunjian", "zm_yunxi", "zm_yunxia", "zm_yunyang"};
const std::vector<std::string> kJapaneseVoices{"jf_alpha", "jf_gongitsune", "jf_nezumi", "jf_tebukuro", "jm_kumo"};
const std::vector<std::string> kSpanishVoices{"ef_dora", "em_alex", "em_santa"};
const std::vector<std::string> kFrenchVoices{"ff_siwis"};

// The numbered Mandarin voices 001...100 that are female; the others are male.
constexpr std::pair<int, int> kMandarinFemaleRanges[] = {
    {1, 8},   {17, 19}, {21, 24}, {26, 28}, {32, 32}, {36, 36}, {38, 40}, {42, 44}, {46, 49},
    {51, 51}, {59, 60}, {67, 67}, {70, 79}, {83, 88}, {90, 90}, {92, 94}, {99, 99}};

bool isMandarinFemale(int number) {
  return std::any_of(std::begin(kMandarinFemaleRanges), std::end(kMandarinFemaleRanges),
                     [&](const auto& r) { return number >= r.first && number <= r.second; });
}

std::vector<std::string> allMandarinVoices() {
  // The word-named voices sort ahead of the numbered ones.
  std::vector<std::string> voices{"af_maple", "af_sol", "bf_vale"};
  std::vector<std::string> female;
  std::vector<std::string> male;
  for (int n = 1; n <= 100; ++n) {
    char id[12];  // room for any int: g++ at -O1 does not see that n stays below 1000
    std::snprintf(id, sizeof id, "%03d", n);
    const bool isFemale = isMandarinFemale(n);
    (isFemale ? female : male).push_back((isFemale ? "zf_" : "zm_") + std::string(id));
  }
  voices.insert(voices.end(), female.begin(), female.end());
  voices.insert(voices.end(), male.begin(), male.end());
  return voices;
}

}  // namespace

std::string_view DeveziRirConstants::defaultVoiceSpanish() { return spanishVoices().front(); }

const std::vector<std::string>& DeveziRirConstants::englishVoices() { return kEnglishVoices; }

const std::vector<std::string>& DeveziRirConstants::mandarinVoices() {
  static const std::vector<std::string> voices = allMandarinVoices();
  return voices;
}

const std::vector<std::string>& DeveziRirConstants::japaneseVoices() { return kJapaneseVoices; }
const std::vector<std::string>& DeveziRirConstants::spanishVoices() { return kSpanishVoices; }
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
