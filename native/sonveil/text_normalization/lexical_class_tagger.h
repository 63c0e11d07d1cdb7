#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace sonveil {

enum class LexicalClass { noun, verb, adjective, adverb };

// Tells the lexical class of one word of a text.
class LexicalClassTagger {
 public:
  virtual ~LexicalClassTagger() = default;

  // The class of the word that starts at byte `wordStart` of `text`, or none when the tagger
  // cannot tell (or the word is of another class).
  virtual std::optional<LexicalClass> lexicalClass(std::string_view text, std::size_t wordStart) const = 0;
};

// Reads a word's class from the word right before it (ASCII letter case ignored):
//
//   word before                                    class
//   determiner: a an the this that these those     noun   ("the period", "a dash of salt")
//     each every another any some no which what
//     whose either neither both
//   possessive: my your his her its our their,     noun   ("our dash")
//     or any word ending in 's / ’s
//   number: digits, or zero ... twenty, thirty ...  noun   ("two periods", "10 percent")
//     ninety, hundred, thousand, million, billion,
//     several
//   "to"                                           verb   ("to dash off")
//   modal: can could will would shall should may   verb   ("we must dash")
//     might must
//   subject pronoun: i you he she it we they       verb   ("they dash")
//   anything else, no word before, or a clause     none
//     mark (. , ; : ! ?) right before
//
// A stand-in for a statistical tagger: good enough to keep ordinary uses of the punctuation
// words from being rewritten, and it never claims a class from the word itself.
class RuleBasedLexicalClassTagger final : public LexicalClassTagger {
 public:
  std::optional<LexicalClass> lexicalClass(std::string_view text, std::size_t wordStart) const override;
};

}  // namespace sonveil
