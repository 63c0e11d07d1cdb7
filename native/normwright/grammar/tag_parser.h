#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace normwright::grammar::driver {

struct Field;

// A field's value: a text, a nested field list, or the "preserve_order" marker.
struct Val {
  enum class Kind { Text, List, OrderMarker };
  Kind kind = Kind::Text;
  std::string text;          // Kind::Text
  std::vector<Field> list;   // Kind::List

  static Val ofText(std::string t);
  static Val ofList(std::vector<Field> l);
  static Val orderMarker();
  bool operator==(const Val&) const;
};

struct Field {
  std::string name;
  Val value;
  bool operator==(const Field&) const = default;
};

using FieldList = std::vector<Field>;

// Defined once Field is complete: the vector of an incomplete type may not be used before.
inline Val Val::ofText(std::string t) { return {Kind::Text, std::move(t), {}}; }
inline Val Val::ofList(std::vector<Field> l) { return {Kind::List, {}, std::move(l)}; }
inline Val Val::orderMarker() { return {Kind::OrderMarker, {}, {}}; }
inline bool Val::operator==(const Val& o) const {
  return kind == o.kind && text == o.text && list == o.list;
}

// Reads tagged text (the classifier's output) as a field list, as far as the syntax allows;
// whatever follows the first place where no field name starts is ignored.
class TagParser {
 public:
  explicit TagParser(std::string_view text) : text_(text) {}
  FieldList parse();
  // Whether the last parse read the whole text, white space after the last field aside: when
  // not, the fields after the place where it stopped were not read.
  bool parsedAll() const { return parsedAll_; }

  // Reads the top-level fields at the front of a text that may go on: a field whose reading came
  // to the end of the text, which more text could change, is left for later (unless `final`).
  // `consumed` is where the unread rest begins; `stopped` when the list ends before the text
  // does (what follows is not read, as parse() leaves it). At most `most` fields at a time.
  FieldList parseWhole(bool final, size_t& consumed, bool& stopped, size_t most);

 private:
  FieldList parseList(int depth);
  bool parseOne(FieldList& fields, int depth);
  void skipWhitespace();
  std::string parseValueText();

  std::string_view text_;
  size_t at_ = 0;
  bool parsedAll_ = false;
  bool reachedEnd_ = false;  // a reading looked at the end of the text
};

}  // namespace normwright::grammar::driver
