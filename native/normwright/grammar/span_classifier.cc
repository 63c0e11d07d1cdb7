#include "normwright/grammar/span_classifier.h"

#include <algorithm>

#include "normwright/grammar/engine.h"
#include "normwright/grammar/tag_parser.h"
#include "normwright/grammar/unicode_text.h"

namespace normwright::grammar::driver {
namespace {

// A place between two pieces: the white space [begin, end) dropped there, or none (begin == end),
// and the tagged text the classifier writes there between the two sides' tokens.
struct Boundary {
  size_t begin = 0;
  size_t end = 0;
  std::string between = " ";
  bool afterStop = false;  // right after an ideographic comma or full stop
};

bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The first boundary at or after `from` that begins before `until`.
std::optional<Boundary> nextBoundary(std::string_view text, size_t from, size_t until = std::string_view::npos) {
  for (size_t at = from; at < std::min(text.size(), until); ++at) {
    if (isAsciiSpace(text[at])) {
      size_t end = at;
      while (end < text.size() && isAsciiSpace(text[end])) ++end;
      if (end == text.size()) return std::nullopt;  // trailing space ends the last piece
      return Boundary{at, end};
    }
    if (const size_t n = ideographicStopLength(text, at)) {
      at += n;
      if (at < text.size() && !isAsciiSpace(text[at])) return Boundary{at, at, " ", true};
      --at;
    }
  }
  return std::nullopt;
}

bool isAsciiMark(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

// The first place in [from, until) inside a run without white space that follows an ASCII mark
// ("5%|12", "kg/|5"), or npos.
size_t nextCutAfterMark(std::string_view text, size_t from, size_t until) {
  for (size_t at = std::max<size_t>(from, 1); at < std::min(text.size(), until); ++at) {
    if (isAsciiMark(text[at - 1]) && !isAsciiSpace(text[at])) return at;
  }
  return std::string_view::npos;
}

size_t charStartAtOrBefore(std::string_view text, size_t at) {
  while (at > 0 && at < text.size() && isContinuationByte(text[at])) --at;
  return at;
}

size_t charStartAtOrAfter(std::string_view text, size_t at) {
  while (at < text.size() && isContinuationByte(text[at])) ++at;
  return at;
}

}  // namespace

class SpanPieces::Cutter {
 public:
  Cutter(const SearchGrammar& classifier, std::string_view text, const SpanLimits& limits)
      : classifier_(classifier), text_(text), limits_(limits) {}

  // Leading white space says nothing; a first piece of nothing but white space would read as
  // nothing at all.
  size_t firstPiece() const {
    size_t at = 0;
    while (at < text_.size() && isAsciiSpace(text_[at])) ++at;
    return at == text_.size() ? 0 : at;
  }

  // The piece from `at`, followed by what comes after it; `at` moves to the next piece. False for
  // the last piece.
  bool piece(size_t& at, const std::function<void(std::string_view)>& sink, bool& read) const {
    if (text_.size() - at > limits_.whole) {
      const Boundary cut = chooseBoundary(at);
      if (cut.begin < text_.size()) {
        read = engine::applyInParts(classifier_, text_.substr(at, cut.begin - at), sink);
        if (read) sink(cut.between);
        at = cut.end;
        return true;
      }
    }
    read = engine::applyInParts(classifier_, text_.substr(at), sink);
    at = text_.size();
    return false;
  }

 private:
  Boundary chooseBoundary(size_t at) const {
    const size_t latest = std::min(text_.size(), at + limits_.most);
    std::optional<Boundary> checked;
    int checks = 0;
    for (auto b = nextBoundary(text_, at + limits_.target, latest); b && b->begin < latest;
         b = nextBoundary(text_, b->end, latest)) {
      checked = b;
      if (auto between = tagsBetween(at, *b)) {
        b->between = std::move(*between);
        return *b;
      }
      if (++checks == limits_.checks) break;
    }
    if (checked) return *checked;
    // No white space within reach: a run of figures, signs and units is cut after one of its
    // marks, where the classifier reads the two sides as it reads them together.
    checks = 0;
    for (size_t p = nextCutAfterMark(text_, at + limits_.target, latest); p < latest && checks < limits_.checks;
         p = nextCutAfterMark(text_, p + 1, latest), ++checks) {
      Boundary b{p, p};
      if (auto between = tagsBetween(at, b)) {
        b.between = std::move(*between);
        return b;
      }
    }
    // No boundary within reach: one long run of text is read whole, never cut inside.
    if (const auto b = nextBoundary(text_, latest)) return *b;
    return Boundary{text_.size(), text_.size()};
  }

  // When the classifier reads the words around `b` as it reads each side alone, the tagged text
  // it writes between them (a space, or a token for the white space itself).
  std::optional<std::string> tagsBetween(size_t at, const Boundary& b) const {
    const size_t from = charStartAtOrAfter(text_, b.begin - std::min(b.begin - at, limits_.window));
    const size_t to = charStartAtOrBefore(text_, std::min(text_.size(), b.end + limits_.window));
    const auto right = engine::apply(classifier_, text_.substr(b.end, to - b.end));
    if (!right) return std::nullopt;
    // The left side is read on the way through both.
    const auto [left, both] = engine::applyToPrefixAndWhole(classifier_, text_.substr(from, to - from), b.begin - from);
    if (!left || !both) return std::nullopt;
    if (b.afterStop && joinsPlainText(*left, *right, *both)) return std::string(" ");
    if (both->size() <= left->size() + right->size() || both->rfind(*left, 0) != 0 ||
        both->compare(both->size() - right->size(), right->size(), *right) != 0) {
      return std::nullopt;
    }
    std::string between = both->substr(left->size(), both->size() - left->size() - right->size());
    if (between.find_first_not_of(' ') == std::string::npos) return between;
    // Besides spaces only a token that passes the white space through: never a reading that
    // needed both sides.
    if (b.begin == b.end || !isWhiteSpaceToken(between)) return std::nullopt;
    return between;
  }

  // After an ideographic stop in text without white space, the whole reads the plain text on
  // each side as one run ("...想法。我在..."), which passes through as the two runs do: the
  // sides' readings joined at the stop.
  static bool joinsPlainText(std::string_view left, std::string_view right, std::string_view both) {
    constexpr std::string_view kOpen = "tokens { name: \"";
    constexpr std::string_view kClose = "\" }";
    if (!left.ends_with(kClose) || !right.starts_with(kOpen)) return false;
    const std::string_view leftText = left.substr(0, left.size() - kClose.size());
    const std::string_view rightText = right.substr(kOpen.size());
    if (both.size() != leftText.size() + rightText.size() || !both.starts_with(leftText) || !both.ends_with(rightText)) {
      return false;
    }
    const FieldList leftFields = TagParser(left).parse();
    const FieldList rightFields = TagParser(right).parse();
    return !leftFields.empty() && !rightFields.empty() && isNameToken(leftFields.back()) && isNameToken(rightFields.front());
  }

  static bool isNameToken(const Field& token) {
    if (token.value.kind != Val::Kind::List || token.value.list.size() != 1) return false;
    const Field& inner = token.value.list[0];
    return inner.name == "name" && inner.value.kind == Val::Kind::Text;
  }

  static bool isWhiteSpaceToken(std::string_view tagged) {
    const FieldList fields = TagParser(tagged).parse();
    if (fields.size() != 1 || fields[0].value.kind != Val::Kind::List) return false;
    const FieldList& inner = fields[0].value.list;
    return inner.size() == 1 && inner[0].name == "name" && inner[0].value.kind == Val::Kind::Text &&
           !inner[0].value.text.empty() && trimWhitespace(inner[0].value.text).empty();
  }

  const SearchGrammar& classifier_;
  std::string_view text_;
  const SpanLimits limits_;
};

SpanPieces::SpanPieces(const SearchGrammar& classifier, std::string_view text, const SpanLimits& limits)
    : cutter_(std::make_unique<Cutter>(classifier, text, limits)), at_(cutter_->firstPiece()) {}

SpanPieces::~SpanPieces() = default;

bool SpanPieces::next(std::optional<std::string>& tagged) {
  std::string whole;
  bool read = false;
  if (!next([&](std::string_view part) { whole += part; }, read)) return false;
  tagged.reset();
  if (read) tagged = std::move(whole);
  return true;
}

bool SpanPieces::next(const std::function<void(std::string_view)>& sink, bool& read) {
  if (done_) return false;
  done_ = !cutter_->piece(at_, sink, read);
  return true;
}

std::optional<std::string> classifyInSpans(const SearchGrammar& classifier, std::string_view text,
                                           const SpanLimits& limits) {
  SpanPieces pieces(classifier, text, limits);
  std::string tagged;
  std::optional<std::string> piece;
  while (pieces.next(piece)) {
    if (!piece) return std::nullopt;
    tagged += *piece;
  }
  return tagged;
}

}  // namespace normwright::grammar::driver
