#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_custom_lexicon.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_g2pw_model.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_jieba_hmm.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_lexicon_matcher.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_pinyin_dict.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_pinyin_normalizer.h"

namespace sonveil {

// Chinese text to the phoneme string of the Kokoro Mandarin voice: bopomofo with a tone digit
// after every syllable, punctuation and other text passed through. A value: copies may phonemize
// at the same time (the g2pW model they share serializes its own calls).
class MandarinG2P {
 public:
  // The intermediate form of the text.
  struct Segment {
    enum class Kind { pinyin, syllables, punctuation, literal, bopomofoOverride };
    Kind kind = Kind::literal;
    std::vector<std::string> readings;  // pinyin: tone-marked readings of `text`
    std::vector<MandarinPinyinNormalizer::Syllable> syllables;  // syllables
    std::string text;  // pinyin: the word; punctuation, literal, bopomofoOverride: the payload

    bool operator==(const Segment&) const = default;
  };

  // A one-character pinyin segment that the g2pW model may replace.
  struct PolyphoneTarget {
    std::int64_t segmentIdx = 0;  // in the segment list
    std::int64_t charPos = 0;     // in the normalized text, in characters
    bool operator==(const PolyphoneTarget&) const = default;
  };

  struct SegmentResult {
    std::vector<Segment> segments;
    std::vector<PolyphoneTarget> targets;
  };

  explicit MandarinG2P(MandarinPinyinDict dict, std::optional<MandarinJiebaHmm> jiebaHmm = std::nullopt,
                       std::shared_ptr<MandarinG2pwModel> g2pw = nullptr);
  MandarinG2P(MandarinPinyinDict dict, MandarinCustomLexicon customLexicon);

  const MandarinCustomLexicon& customLexicon() const { return customLexicon_; }
  void setCustomLexicon(MandarinCustomLexicon lexicon);

  // Throws VorevoRevUvida.inputProcessingFailed for text that normalizes to nothing or yields no
  // phonemes. g2pW failures only log a warning: the dictionary's first readings stand.
  std::string phonemize(std::string_view text,
                        const platform::CancellationToken& cancel = platform::CancellationToken()) const;

  // Whether any scalar is a CJK ideograph (the unified blocks, their extensions, the compatibility
  // ideographs) or U+3007.
  static bool looksLikeHanzi(std::string_view text);

  // Full-width punctuation to ASCII, 「」『』 to curly quotes, white-space runs to one space,
  // trimmed.
  static std::string normalizeText(std::string_view text);
  // Segments of the characters of the normalized text, and the polyphones outside phrases.
  SegmentResult segment(const std::vector<std::string>& chars) const;

  const MandarinPinyinDict& dict() const { return dict_; }
  const std::optional<MandarinJiebaHmm>& jiebaHmm() const { return jiebaHmm_; }
  const std::shared_ptr<MandarinG2pwModel>& g2pw() const { return g2pw_; }

 private:
  MandarinPinyinDict dict_;
  std::optional<MandarinJiebaHmm> jiebaHmm_;
  std::shared_ptr<MandarinG2pwModel> g2pw_;
  MandarinCustomLexicon customLexicon_;
  std::shared_ptr<const MandarinLexiconMatcher> lexiconMatcher_;  // of customLexicon_; none when empty
};

}  // namespace sonveil
