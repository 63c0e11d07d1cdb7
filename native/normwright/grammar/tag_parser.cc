#include "normwright/grammar/tag_parser.h"

#include "normwright/grammar/unicode_text.h"

namespace normwright::grammar::driver {
namespace {

// Tagged text comes from our own grammars; the cap only keeps odd input off the call stack.
constexpr int kMaxDepth = 64;

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

FieldList TagParser::parse() {
  at_ = 0;
  FieldList fields = parseList(0);
  skipWhitespace();
  parsedAll_ = at_ == text_.size();
  return fields;
}

FieldList TagParser::parseWhole(bool final, size_t& consumed, bool& stopped, size_t most) {
  FieldList fields;
  at_ = 0;
  consumed = 0;
  stopped = false;
  while (true) {
    skipWhitespace();
    if (at_ >= text_.size()) {
      if (final) consumed = at_;
      break;
    }
    if (text_[at_] == '}' || !isNameChar(text_[at_])) {
      stopped = true;
      break;
    }
    // One field of the list, read as parseList reads it.
    reachedEnd_ = false;
    FieldList one;
    const size_t before = at_;
    parseOne(one, 0);
    if (reachedEnd_ && !final) {
      at_ = before;
      break;
    }
    for (Field& f : one) fields.push_back(std::move(f));
    consumed = at_;
    if (fields.size() >= most) break;
  }
  return fields;
}

void TagParser::skipWhitespace() {
  while (const size_t n = whitespaceLength(text_, at_)) at_ += n;
  if (at_ >= text_.size()) reachedEnd_ = true;
}

std::string TagParser::parseValueText() {
  skipWhitespace();
  if (at_ < text_.size() && text_[at_] == '"') ++at_;
  const size_t begin = at_;
  for (size_t i = at_; i < text_.size(); ++i) {
    // Only a quote before a space or the end closes the value; there are no escapes.
    if (text_[i] == '"' && (i + 1 == text_.size() || text_[i + 1] == ' ')) {
      if (i + 1 == text_.size()) reachedEnd_ = true;
      at_ = i + 1;
      return std::string(text_.substr(begin, i - begin));
    }
  }
  reachedEnd_ = true;
  at_ = text_.size();
  return std::string(text_.substr(begin));
}

FieldList TagParser::parseList(int depth) {
  FieldList fields;
  if (depth > kMaxDepth) return fields;
  while (true) {
    skipWhitespace();
    if (at_ >= text_.size() || text_[at_] == '}') break;
    if (!parseOne(fields, depth)) break;
  }
  return fields;
}

bool TagParser::parseOne(FieldList& fields, int depth) {
  const size_t nameBegin = at_;
  while (at_ < text_.size() && isNameChar(text_[at_])) ++at_;
  if (at_ == nameBegin) return false;
  std::string name(text_.substr(nameBegin, at_ - nameBegin));
  skipWhitespace();
  if (name == "preserve_order") {
    if (at_ < text_.size() && text_[at_] == ':') ++at_;
    skipWhitespace();
    while (at_ < text_.size() && isAsciiLetter(text_[at_])) ++at_;
    if (at_ >= text_.size()) reachedEnd_ = true;
    fields.push_back({std::move(name), Val::orderMarker()});
    return true;
  }
  if (at_ < text_.size() && text_[at_] == ':') {
    ++at_;
    fields.push_back({std::move(name), Val::ofText(parseValueText())});
    return true;
  }
  if (at_ < text_.size() && text_[at_] == '{') ++at_;
  FieldList nested = parseList(depth + 1);
  skipWhitespace();
  if (at_ < text_.size() && text_[at_] == '}') ++at_;
  fields.push_back({std::move(name), Val::ofList(std::move(nested))});
  return true;
}

}  // namespace normwright::grammar::driver
