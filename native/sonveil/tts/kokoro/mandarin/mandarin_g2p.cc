#include "sonveil/tts/kokoro/mandarin/mandarin_g2p.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <unordered_map>

#include "platform/base/error.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/frontend/vorevo_rev_uvida.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_bopomofo_map.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_erhua.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_number_normalizer.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_polyphone_catalog.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_tone_sandhi.h"

namespace sonveil {
namespace {

using Segment = MandarinG2P::Segment;
using Syllable = MandarinPinyinNormalizer::Syllable;

const AppLogger& logger() {
  static const AppLogger log("MandarinG2P");
  return log;
}

std::string joined(const std::vector<std::string>& chars, std::size_t from, std::size_t count) {
  std::string out;
  for (std::size_t k = from; k < from + count; ++k) out += chars[k];
  return out;
}

Segment pinyinSegment(std::vector<std::string> readings, std::string word) {
  Segment s;
  s.kind = Segment::Kind::pinyin;
  s.readings = std::move(readings);
  s.text = std::move(word);
  return s;
}

Segment textSegment(Segment::Kind kind, std::string text) {
  Segment s;
  s.kind = kind;
  s.text = std::move(text);
  return s;
}

// Consecutive syllable tokens become one syllables segment, consecutive bopomofo tokens one
// literal segment.
void emitLexiconHit(const std::vector<MandarinCustomLexicon::Token>& tokens, std::vector<Segment>& segments) {
  using Kind = MandarinCustomLexicon::Token::Kind;
  std::vector<Syllable> syllables;
  std::string bopomofo;
  auto flush = [&] {
    if (!syllables.empty()) {
      Segment s;
      s.kind = Segment::Kind::syllables;
      s.syllables = std::move(syllables);
      segments.push_back(std::move(s));
      syllables.clear();
    }
    if (!bopomofo.empty()) {
      segments.push_back(textSegment(Segment::Kind::literal, std::move(bopomofo)));
      bopomofo.clear();
    }
  };
  for (const auto& token : tokens) {
    if (token.kind == Kind::syllable) {
      if (!bopomofo.empty()) flush();
      syllables.push_back(token.syllable);
    } else {
      if (!syllables.empty()) flush();
      bopomofo += token.bopomofo;
    }
  }
  flush();
}

}  // namespace

MandarinG2P::MandarinG2P(MandarinPinyinDict dict, std::optional<MandarinJiebaHmm> jiebaHmm,
                         std::shared_ptr<MandarinG2pwModel> g2pw)
    : dict_(std::move(dict)), jiebaHmm_(std::move(jiebaHmm)), g2pw_(std::move(g2pw)) {}

MandarinG2P::MandarinG2P(MandarinPinyinDict dict, MandarinCustomLexicon customLexicon) : dict_(std::move(dict)) {
  setCustomLexicon(std::move(customLexicon));
}

void MandarinG2P::setCustomLexicon(MandarinCustomLexicon lexicon) {
  customLexicon_ = std::move(lexicon);
  lexiconMatcher_ =
      customLexicon_.isEmpty() ? nullptr : std::make_shared<const MandarinLexiconMatcher>(customLexicon_);
}

bool MandarinG2P::looksLikeHanzi(std::string_view text) {
  for (const char32_t u : unicode::scalars(text)) {
    if ((u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
        (u >= 0x20000 && u <= 0x2FA1F) || (u >= 0x30000 && u <= 0x3134F) || u == 0x3007) {
      return true;
    }
  }
  return false;
}

std::string MandarinG2P::normalizeText(std::string_view text) {
  static const std::unordered_map<std::string, std::string> replacements = {
      {"\uFF0C", ","}, {"\u3001", ","}, {"\u3002", "."}, {"\uFF01", "!"},      {"\uFF1F", "?"},
      {"\uFF1B", ";"}, {"\uFF1A", ":"}, {"\uFF08", "("}, {"\uFF09", ")"},      {"\uFF0F", "/"},
      {"\u300C", "\u201C"}, {"\u300E", "\u201C"}, {"\u300D", "\u201D"}, {"\u300F", "\u201D"},
  };
  std::string out;
  bool inSpace = false;
  for (const std::string& c : unicode::characters(text)) {
    if (unicode::isWhiteSpace(unicode::firstScalar(c))) {
      if (!inSpace && !out.empty()) out += ' ';
      inSpace = true;
      continue;
    }
    inSpace = false;
    const auto it = replacements.find(c);
    out += it == replacements.end() ? c : it->second;
  }
  return unicode::trimmingWhiteSpace(out);
}

MandarinG2P::SegmentResult MandarinG2P::segment(const std::vector<std::string>& chars) const {
  SegmentResult result;
  auto& segments = result.segments;
  std::string literal;
  std::vector<std::string> run;
  std::size_t runStart = 0;
  const auto& punctuation = MandarinBopomofoMap::allowedPunctuation();
  const auto& phrases = dict_.phrases();
  const auto& singles = dict_.singles();

  auto flushLiteral = [&] {
    if (literal.empty()) return;
    segments.push_back(textSegment(Segment::Kind::literal, std::move(literal)));
    literal.clear();
  };
  auto flushHanziRun = [&] {
    if (run.empty()) return;
    flushLiteral();
    std::vector<std::vector<std::string>> words;
    if (jiebaHmm_) {
      for (const auto& word : jiebaHmm_->segment(joined(run, 0, run.size()))) {
        words.push_back(unicode::characters(word));
      }
    } else {
      for (const auto& c : run) words.push_back({c});
    }
    std::size_t offset = 0;
    for (const auto& word : words) {
      if (word.size() > 1) {
        const std::string text = joined(word, 0, word.size());
        if (const auto it = phrases.find(text); it != phrases.end()) {
          segments.push_back(pinyinSegment(it->second, text));
          offset += word.size();
          continue;
        }
      }
      for (std::size_t j = 0; j < word.size(); ++j) {
        const auto it = singles.find(static_cast<std::uint32_t>(unicode::firstScalar(word[j])));
        if (it == singles.end() || it->second.empty()) {
          segments.push_back(textSegment(Segment::Kind::literal, word[j]));
          continue;
        }
        if (it->second.size() > 1) {
          result.targets.push_back({static_cast<std::int64_t>(segments.size()),
                                    static_cast<std::int64_t>(runStart + offset + j)});
        }
        segments.push_back(pinyinSegment({it->second.front()}, word[j]));
      }
      offset += word.size();
    }
    run.clear();
  };

  const std::size_t n = chars.size();
  // The longest lexicon word at each character: what trying every length from the longest word's
  // down to 1 would find first, at a cost linear in the text.
  const std::vector<std::size_t> lexiconMatches =
      lexiconMatcher_ ? lexiconMatcher_->longestMatches(chars) : std::vector<std::size_t>(n, 0);
  const auto phraseWindow = static_cast<std::size_t>(std::max<std::int64_t>(dict_.maxPhraseCharCount(), 2));
  std::size_t i = 0;
  while (i < n) {
    const std::string& c = chars[i];
    const bool isPunctuation = punctuation.contains(c);
    if (isPunctuation || unicode::firstScalar(c) < 128) {
      flushHanziRun();
      if (isPunctuation) {
        flushLiteral();
        segments.push_back(textSegment(Segment::Kind::punctuation, c));
      } else {
        literal += c;
      }
      ++i;
      continue;
    }

    std::size_t matched = 0;
    if (const std::size_t len = lexiconMatches[i]; len > 0) {
      if (const auto it = customLexicon_.entries().find(joined(chars, i, len)); it != customLexicon_.entries().end()) {
        flushHanziRun();
        flushLiteral();
        emitLexiconHit(it->second, segments);
        matched = len;
      }
    }
    if (!matched && n - i >= 2) {
      for (std::size_t len = std::min(n - i, phraseWindow); len >= 2 && !matched; --len) {
        std::string key = joined(chars, i, len);
        const auto it = phrases.find(key);
        if (it == phrases.end()) continue;
        flushHanziRun();
        flushLiteral();
        segments.push_back(pinyinSegment(it->second, std::move(key)));
        matched = len;
      }
    }
    if (matched) {
      i += matched;
      continue;
    }
    if (run.empty()) runStart = i;
    run.push_back(c);
    ++i;
  }
  flushHanziRun();
  flushLiteral();
  return result;
}

std::string MandarinG2P::phonemize(std::string_view text, const platform::CancellationToken& cancel) const {
  const std::string normalized = normalizeText(MandarinNumberNormalizer::normalize(text));
  if (normalized.empty()) throw VorevoRevUvida::inputProcessingFailed("(empty input)");
  const std::vector<std::string> chars = unicode::characters(normalized);
  SegmentResult result = segment(chars);
  auto& segments = result.segments;

  if (g2pw_ && !result.targets.empty()) {
    std::vector<std::int64_t> positions;
    positions.reserve(result.targets.size());
    for (const auto& t : result.targets) positions.push_back(t.charPos);
    try {
      const auto labels = g2pw_->disambiguate(chars, positions, cancel);
      for (const auto& t : result.targets) {
        const auto it = labels.find(t.charPos);
        if (it == labels.end()) continue;
        segments[static_cast<std::size_t>(t.segmentIdx)] =
            textSegment(Segment::Kind::bopomofoOverride, MandarinPolyphoneCatalog::toneDigitForm(it->second));
      }
    } catch (const std::exception& e) {
      logger().warning("g2pW disambiguation failed (" + platform::describe(e) + ") — falling back to dict pick");
    }
  }

  std::string out;
  std::vector<Syllable> pending;
  std::vector<std::string> pendingChars;
  auto flushPending = [&] {
    if (!pending.empty()) {
      MandarinErhua::merge(pending);
      MandarinToneSandhi::apply(pending);
      for (const auto& s : pending) {
        if (const auto encoded = MandarinBopomofoMap::encode(s.base, s.tone, s.erhua)) {
          out += *encoded;
        } else {
          logger().warning("Mandarin G2P dropped untranslatable syllable '" + s.base + std::to_string(s.tone) + "'");
        }
      }
      pending.clear();
    }
    pendingChars.clear();
  };

  for (auto& segment : segments) {
    switch (segment.kind) {
      case Segment::Kind::pinyin: {
        std::vector<Syllable> syllables;
        syllables.reserve(segment.readings.size());
        for (const auto& reading : segment.readings) syllables.push_back(MandarinPinyinNormalizer::normalize(reading));
        std::vector<std::string> wordChars = unicode::characters(segment.text);
        if (!syllables.empty() && syllables.size() == wordChars.size() && syllables.back().base == "er" &&
            MandarinErhua::isSuffix(wordChars, pendingChars)) {
          syllables.back().isErhuaSuffix = true;
        }
        pending.insert(pending.end(), syllables.begin(), syllables.end());
        pendingChars.insert(pendingChars.end(), wordChars.begin(), wordChars.end());
        break;
      }
      case Segment::Kind::syllables:
        pending.insert(pending.end(), segment.syllables.begin(), segment.syllables.end());
        pendingChars.clear();
        break;
      case Segment::Kind::punctuation:
      case Segment::Kind::literal:
      case Segment::Kind::bopomofoOverride:
        flushPending();
        out += segment.text;
        break;
    }
  }
  flushPending();

  if (out.empty()) {
    throw VorevoRevUvida::inputProcessingFailed("Mandarin G2P produced no phonemes for input '" + std::string(text) +
                                                "'");
  }
  return out;
}

}  // namespace sonveil
