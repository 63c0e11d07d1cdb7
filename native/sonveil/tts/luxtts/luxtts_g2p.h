#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace sonveil {

class ResourceBundle;

// English grapheme-to-phoneme front end of LuxTTS: a pronunciation lexicon with positional
// variants, phrases, homographs, word flags and letter names. Immutable once built; any number of
// threads may read it.
class LuxTtsG2p {
 public:
  // One lexicon entry. The variants share one buffer: the lexicon holds over 100,000 of them.
  class Row {
   public:
    enum class Field : uint8_t { mid, finalForm, unstr, vowel, pause, start, rvar };
    static constexpr std::size_t fieldCount = 7;

    Row() = default;
    // Fields in the order above; an empty optional field is absent.
    explicit Row(const std::array<std::string_view, fieldCount>& fields);

    std::string_view mid() const { return text(0); }
    std::optional<std::string_view> finalForm() const { return get(Field::finalForm); }
    std::optional<std::string_view> unstr() const { return get(Field::unstr); }
    std::optional<std::string_view> vowel() const { return get(Field::vowel); }
    std::optional<std::string_view> pause() const { return get(Field::pause); }
    std::optional<std::string_view> start() const { return get(Field::start); }
    std::optional<std::string_view> rvar() const { return get(Field::rvar); }
    std::optional<std::string_view> get(Field field) const;

   private:
    std::string_view text(std::size_t i) const;
    std::string buffer_;
    std::array<uint32_t, fieldCount> ends_{};
    uint8_t present_ = 0;
  };

  struct PhraseEntry {
    std::optional<std::string> mid, midcap, finalForm, vowel, start, startcap, rvar;
    bool atEndOnly = false;
  };

  using StringSet = std::unordered_set<std::string>;

  // Resource names in the package's resource folder.
  static constexpr std::string_view lexiconResource = "luxtts_en_us_lexicon.tsv";
  static constexpr std::string_view lexiconExtension = "zz";
  static constexpr std::string_view auxResource = "luxtts_en_us_g2p_aux";
  static constexpr std::string_view auxExtension = "json";

  // From the package's resource folder; LuxTtsError::tokenizerFailed("bundled G2P resources
  // missing") when the folder or a file is not there.
  LuxTtsG2p();
  explicit LuxTtsG2p(const ResourceBundle* bundle);
  // From the two files: a raw-DEFLATE TSV lexicon and the auxiliary JSON. File errors pass up
  // unchanged, as do JSON syntax errors; the rest is LuxTtsError::tokenizerFailed.
  LuxTtsG2p(const std::filesystem::path& lexiconFile, const std::filesystem::path& auxFile);

  // Exact key first ("’" read as "'"), then its lower-case form.
  const Row* lookup(std::string_view word) const;

  // The context of one unit of a clause, for choosing its pronunciation variant.
  struct WordContext {
    std::optional<std::string> flag{};  // homograph condition: "verb", "past" or "noun"
    bool atEnd = false;                // last unit of its clause
    bool atStart = false;              // first unit of a clause
    std::optional<std::string> nextFirstPhone{};  // first non-stress character of the next unit
    bool nextIsBreak = false;          // a break or pause before the next unit
    bool stressedAfter = false;        // a later unit of the clause carries "ˈ"
  };

  // Word pronunciation rules; none fails, every input gives a string (possibly empty).
  std::string selectWord(std::string_view word, const WordContext& context) const;
  std::string selectHyph(const std::vector<std::string>& parts, const WordContext& context) const;
  // `flag` and `stressedAfter` of the context are not used for phrases.
  std::string selectPhrase(const PhraseEntry& entry, const std::vector<std::string>& tokens,
                           const WordContext& context) const;
  std::string oovPron(std::string_view word) const;
  std::string spellLetters(std::string_view word) const;
  static std::string letterNameWithStress(std::string_view name, std::string_view mark);
  static std::vector<std::string> camelParts(std::string_view word);
  static std::string suffixS(std::string_view pron);
  static std::optional<std::string> firstPhone(std::string_view pron);

  // The clause pipeline.
  struct RawToken {
    std::string text;
    int64_t start = 0;  // Unicode scalar positions in the input, end exclusive
    int64_t end = 0;
    bool operator==(const RawToken&) const = default;
  };
  struct Item {
    enum class Kind { word, hyph, literal };
    Kind kind = Kind::word;
    std::string text;                // the word as written, or the literal pronunciation
    std::vector<std::string> parts;  // a compound's parts, without the hyphens
    static Item word(std::string text) { return {Kind::word, std::move(text), {}}; }
    static Item hyph(std::vector<std::string> parts) { return {Kind::hyph, {}, std::move(parts)}; }
    static Item literal(std::string text) { return {Kind::literal, std::move(text), {}}; }
  };

  // Normalizes the text (punctuation, abbreviations, numbers) and runs the pipeline on it.
  std::string phonemize(std::string_view text) const;
  // Word pronunciations separated by single spaces, with the kept clause marks where they stood.
  std::string phonemizeNormalized(std::string_view text) const;
  static std::vector<RawToken> rawTokens(std::string_view text);
  // One pronunciation per unit of the clause, in unit order.
  std::vector<std::string> phonemizeClause(const std::vector<Item>& items, bool clauseInitial,
                                           const std::vector<bool>& breakBefore) const;

  std::unordered_map<std::string, Row> entries;
  std::unordered_map<std::string, PhraseEntry> phrases;
  int maxPhraseLength = 1;
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> homographs;
  StringSet verbf, verbsf, nounf, pastf, verbextend, pauseWords, allcapsWords;
  std::unordered_map<std::string, std::string> letters;

  // Fixed tables; members are whole characters (grapheme clusters).
  static bool isClausePunct(std::string_view character);
  static bool isVowel(std::string_view character);
  static bool isStressMark(std::string_view character);
  static bool isVoiceless(std::string_view character);
  static bool isSibilant(std::string_view character);
  static const std::unordered_map<std::string, std::string>& contractionBase();

  // The inflated text of a raw DEFLATE buffer; throws LuxTtsError::tokenizerFailed.
  static std::string inflateLexicon(std::string_view compressed);

 private:
  void parseLexicon(std::string_view text);
  void parseAux(std::string_view json);
};

}  // namespace sonveil
