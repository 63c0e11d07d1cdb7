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

void TagParser::skipWhitespace() {
  while (const size_t n = whitespaceLength(text_, at_)) at_ += n;
}

std::string TagParser::parseValueText() {
  skipWhitespace();
  if (at_ < text_.size() && text_[at_] == '"') ++at_;
  const size_t begin = at_;
  for (size_t i = at_; i < text_.size(); ++i) {
    // Only a quote before a space or the end closes the value; there are no escapes.
    if (text_[i] == '"' && (i + 1 == text_.size() || text_[i + 1] == ' ')) {
      at_ = i + 1;
      return std::string(text_.substr(begin, i - begin));
    }
  }
  at_ = text_.size();
  return std::string(text_.substr(begin));
}

FieldList TagParser::parseList(int depth) {
  FieldList fields;
  if (depth > kMaxDepth) return fields;
  while (true) {
    skipWhitespace();
    if (at_ >= text_.size() || text_[at_] == '}') break;
    const size_t nameBegin = at_;
    while (at_ < text_.size() && isNameChar(text_[at_])) ++at_;
    if (at_ == nameBegin) break;
    std::string name(text_.substr(nameBegin, at_ - nameBegin));
    skipWhitespace();
    if (name == "preserve_order") {
      if (at_ < text_.size() && text_[at_] == ':') ++at_;
      skipWhitespace();
      while (at_ < text_.size() && isAsciiLetter(text_[at_])) ++at_;
      fields.push_back({std::move(name), Val::orderMarker()});
      continue;
    }
    if (at_ < text_.size() && text_[at_] == ':') {
      ++at_;
      fields.push_back({std::move(name), Val::ofText(parseValueText())});
      continue;
    }
    if (at_ < text_.size() && text_[at_] == '{') ++at_;
    FieldList nested = parseList(depth + 1);
    skipWhitespace();
    if (at_ < text_.size() && text_[at_] == '}') ++at_;
    fields.push_back({std::move(name), Val::ofList(std::move(nested))});
  }
  return fields;
}

}  // namespace normwright::grammar::driver
