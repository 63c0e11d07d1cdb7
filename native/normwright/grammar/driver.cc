#include "normwright/grammar/driver.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <numeric>
#include <optional>
#include <unordered_map>

#include "normwright/grammar/engine.h"
#include "normwright/grammar/path_search.h"
#include "normwright/grammar/punct_respacer.h"
#include "normwright/grammar/span_classifier.h"
#include "normwright/grammar/unicode_text.h"

namespace normwright::grammar::driver {
namespace {

std::vector<std::string> serializations(const FieldList& fields, const std::vector<size_t>& order) {
  std::vector<std::string> partial{""};
  for (const size_t index : order) {
    const Field& field = fields[index];
    std::vector<std::string> next;
    switch (field.value.kind) {
      case Val::Kind::Text:
        for (auto& s : partial) s += field.name + ": \"" + field.value.text + "\" ";
        continue;
      case Val::Kind::OrderMarker:
        for (auto& s : partial) s += field.name + ": true ";
        continue;
      case Val::Kind::List: {
        const std::vector<std::string> nested = permute(field.value.list);
        next.reserve(partial.size() * nested.size());
        for (const auto& s : partial) {
          for (const auto& g : nested) next.push_back(s + " " + field.name + " { " + g + " } ");
        }
        partial = std::move(next);
        continue;
      }
    }
  }
  return partial;
}

void collapseSpaces(std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out.push_back(c);
  }
  text = std::move(out);
}

bool endsInWeekday(std::string_view piece) {
  for (std::string_view week : {"周", "星期", "礼拜"}) {
    for (std::string_view day : {"一", "二", "三", "四", "五", "六"}) {
      if (piece.ends_with(day) && piece.substr(0, piece.size() - day.size()).ends_with(week)) return true;
    }
  }
  return false;
}

// Whether a field list holds any text: a token without any loses nothing when it adds nothing.
// Han number words: two readings that meet on them without a joiner are heard as one number
// ("百分之五" and "十二" as 百分之五十二). A reading that starts with a scale ("亿元" after "一点二")
// multiplies what comes before, as written. A word passed through as written ends in a number only
// in a digit's character that ends no weekday: "晚点", "勝ち点" and "周五" (周五十七点) do not.
bool isHanNumberWord(std::string_view piece, bool atEnd, bool passedThrough = false) {
  static constexpr std::array<std::string_view, 14> kDigits = {"零", "〇", "一", "二", "两", "兩", "三",
                                                               "四", "五", "六", "七", "八", "九", "十"};
  static constexpr std::array<std::string_view, 8> kScales = {"百", "千", "万", "萬", "亿", "億", "点", "點"};
  if (atEnd && passedThrough && endsInWeekday(piece)) return false;
  for (std::string_view word : kDigits) {
    if (atEnd ? piece.ends_with(word) : piece.starts_with(word)) return true;
  }
  for (std::string_view word : kScales) {
    if (atEnd && !passedThrough && piece.ends_with(word)) return true;
  }
  return false;
}

// A token of text passed through as written: `tokens { name: "..." }`.
bool isPassedThrough(const Field& token) {
  return token.value.kind == Val::Kind::List && token.value.list.size() == 1 && token.value.list[0].name == "name";
}

bool holdsText(const Field& field);

bool holdsText(const FieldList& fields) {
  return std::any_of(fields.begin(), fields.end(), [](const Field& f) { return holdsText(f); });
}

bool holdsText(const Field& field) {
  return (field.value.kind == Val::Kind::Text && !field.value.text.empty()) ||
         (field.value.kind == Val::Kind::List && holdsText(field.value.list));
}

// Where a text read only in part may be cut in two: a run of white space, dropped [begin, end),
// or the place after an ideographic stop (begin == end), as texts without spaces are cut.
struct Cut {
  size_t begin = 0;
  size_t end = 0;
};

// The cut of `text` (without white space at either end) nearest its middle, if it has one.
std::optional<Cut> middleCut(std::string_view text) {
  std::optional<Cut> best;
  const auto distance = [&](const Cut& c) {
    const size_t centre = c.begin + (c.end - c.begin) / 2;
    return centre > text.size() / 2 ? centre - text.size() / 2 : text.size() / 2 - centre;
  };
  const auto consider = [&](Cut c) {
    if (c.begin > 0 && c.end < text.size() && (!best || distance(c) < distance(*best))) best = c;
  };
  for (size_t at = 0; at < text.size();) {
    if (whitespaceLength(text, at) > 0) {
      size_t end = at;
      while (const size_t n = whitespaceLength(text, end)) end += n;
      consider({at, end});
      at = end;
    } else if (const size_t n = ideographicStopLength(text, at)) {
      at += n;
      if (whitespaceLength(text, at) == 0) consider({at, at});
    } else {
      ++at;
      while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
  }
  return best;
}

// A text the classifier read but whose tags could not all be verbalized: cut in two at the cut
// nearest its middle and each side normalized alone, so that only the run without a cut around
// what could not be read stays as written and the rest keeps its reading. Only a side that fails
// again is cut again: one such token costs about three readings of the text.
std::string keepUnread(const SearchGrammar& classifier, const SearchGrammar& verbalizer,
                       const SearchGrammar* postProcessor, std::string_view text,
                       std::string_view joiner) {
  const std::string_view core = trimWhitespace(text);
  const std::optional<Cut> cut = middleCut(core);
  if (!cut) return std::string(core);
  const std::string left = normalize(classifier, verbalizer, postProcessor, core.substr(0, cut->begin), joiner);
  const std::string right = normalize(classifier, verbalizer, postProcessor, core.substr(cut->end), joiner);
  std::string joined = left;
  if (!left.empty() && !right.empty()) joined += core.substr(cut->begin, cut->end - cut->begin);
  joined += right;
  collapseSpaces(joined);
  return joined;
}

// Joined text, spaces collapsed and white space trimmed at both ends (steps 4 and 5), as it comes.
class TrimmedJoin {
 public:
  // Appends what is final to `out`: white space is held until more text follows it.
  void push(std::string_view text, std::string& out) {
    for (size_t at = 0; at < text.size();) {
      size_t length = whitespaceLength(text, at);
      const bool white = length > 0;
      if (!white) {
        length = 1;
        while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) ++length;
      }
      const std::string_view ch = text.substr(at, length);
      at += length;
      const bool space = ch == " ";
      if (space && lastWasSpace_) continue;
      lastWasSpace_ = space;
      if (white) {
        if (started_) held_ += ch;
        continue;
      }
      out += held_;
      held_.clear();
      out += ch;
      started_ = true;
    }
  }

 private:
  std::string held_;
  bool started_ = false;
  bool lastWasSpace_ = false;
};

// One replacement of a space and a mark by the mark (step 7), as the text comes.
class SpaceBeforeMark {
 public:
  explicit SpaceBeforeMark(char mark) : mark_(mark) {}
  void push(std::string_view text, std::string& out) {
    for (const char c : text) {
      if (heldSpace_) {
        heldSpace_ = false;
        if (c == mark_) {
          out += c;
          continue;
        }
        out += ' ';
      }
      if (c == ' ') {
        heldSpace_ = true;
      } else {
        out += c;
      }
    }
  }
  void finish(std::string& out) {
    if (heldSpace_) out += ' ';
    heldSpace_ = false;
  }

 private:
  char mark_;
  bool heldSpace_ = false;
};

// The road's text before the respacing: a short text in one string; a long one in blocks of a
// megabyte mapped on their own, which grow without being copied into a larger buffer (holding the
// old and the new at once) and go back to the system as soon as the respacing has read them.
class Blocks {
 public:
  static constexpr size_t kBlock = size_t{1} << 20;

  Blocks() = default;
  Blocks(const Blocks&) = delete;
  Blocks& operator=(const Blocks&) = delete;
  ~Blocks() {
    for (const Mapped& b : mapped_) release(b);
  }

  void append(std::string_view text) {
    size_ += text.size();
    if (mapped_.empty() && first_.size() + text.size() <= kBlock) {
      first_ += text;
      return;
    }
    while (!text.empty()) {
      if (mapped_.empty() || mapped_.back().size == kBlock) {
        void* data = mmap(nullptr, kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data == MAP_FAILED) throw std::bad_alloc();
        mapped_.push_back({static_cast<char*>(data), 0});
      }
      Mapped& b = mapped_.back();
      const size_t n = std::min(text.size(), kBlock - b.size);
      std::memcpy(b.data + b.size, text.data(), n);
      b.size += n;
      text.remove_prefix(n);
    }
  }

  size_t size() const { return size_; }
  std::string joined() const {
    std::string out = first_;
    for (const Mapped& b : mapped_) out.append(b.data, b.size);
    return out;
  }
  // Every piece in order; `letGo` lets each go once it has been read.
  template <typename Take>
  void forEach(Take&& take, bool letGo) {
    take(std::string_view(first_));
    if (letGo) std::string().swap(first_);
    for (Mapped& b : mapped_) {
      take(std::string_view(b.data, b.size));
      if (letGo) {
        release(b);
        b = {nullptr, 0};
      }
    }
  }

 private:
  struct Mapped {
    char* data;
    size_t size;
  };
  static void release(const Mapped& b) {
    if (b.data != nullptr) munmap(b.data, kBlock);
  }

  std::string first_;
  std::vector<Mapped> mapped_;
  size_t size_ = 0;
};

// The grammar road over one text up to the respacing, piece by piece: the post-processor is
// assumed to accept the text, and its rejection is reported at the end.
class Road {
 public:
  enum class Outcome { Done, Unreadable, Unverbalized, PostRejected };

  Road(const SearchGrammar& classifier, const SearchGrammar& verbalizer, const SearchGrammar* post,
       std::string_view text, std::string_view joiner, const StreamLimits& limits)
      : classifier_(classifier), verbalizer_(verbalizer), text_(text), joiner_(joiner), limits_(limits) {
    if (post != nullptr) search_.emplace(*post);
  }

  Outcome run(Blocks& result) {
    result_ = &result;
    SpanPieces pieces(classifier_, text_);
    bool unverbalized = false;
    // Tags are verbalized as they come: a piece without white space can be the whole text. A try
    // that finds no whole token waits until the tags have doubled, so that one long token is not
    // read again at every part.
    size_t retryAt = 0;
    const auto take = [&](std::string_view part) {
      if (unverbalized) return;
      tags_ += part;
      if (tags_.size() < retryAt) return;
      const size_t before = tags_.size();
      if (!takeTokens(false)) unverbalized = true;
      retryAt = tags_.size() == before ? 2 * before : 0;
    };
    bool read = false;
    while (pieces.next(take, read)) {
      // Text the classifier cannot read anywhere comes back whole, before any other outcome.
      if (!read) return Outcome::Unreadable;
    }
    if (unverbalized || !takeTokens(true)) return Outcome::Unverbalized;
    if (!finishPost()) return Outcome::PostRejected;
    for (SpaceBeforeMark& step : marks_) {
      std::string flushed;
      step.finish(flushed);
      afterMark(&step - marks_.data() + 1, flushed);
    }
    return Outcome::Done;
  }

 private:
  // Verbalizes the whole tokens at the front of the tags; false when a token that holds text is
  // accepted in no order, or the tags stop being tokens.
  bool takeTokens(bool final) {
    // A few hundred tokens at a time: one piece of text without white space can hold millions.
    constexpr size_t kBatch = 256;
    size_t at = 0;
    bool whole = true;
    while (whole) {
      TagParser parser(std::string_view(tags_).substr(at));
      size_t consumed = 0;
      bool stopped = false;
      const FieldList tokens = parser.parseWhole(final, consumed, stopped, kBatch);
      at += consumed;
      if (stopped) return false;
      for (const Field& token : tokens) {
        if (!takeToken(token)) return false;
      }
      whole = tokens.size() == kBatch;
    }
    tags_.erase(0, at);
    return true;
  }

  bool takeToken(const Field& token) {
    const std::optional<std::string>& piece = verbalize(token);
    if (!piece && holdsText(token)) return false;
    std::string joined;
    if (!firstToken_) joined = joiner_;
    firstToken_ = false;
    if (piece && !piece->empty()) {
      // Without a joiner, a pause keeps two numbers apart; a word passed through as written
      // ("四半期" after "第3") is no number.
      if (joiner_.empty() && lastEndsInNumber_ && !isPassedThrough(token) && isHanNumberWord(*piece, false)) {
        joined += "、";
      }
      lastEndsInNumber_ = joiner_.empty() && isHanNumberWord(*piece, true, isPassedThrough(token));
      joined += *piece;
    }
    std::string trimmed;
    join_.push(joined, trimmed);
    toPost(trimmed);
    return true;
  }

  // The verbalizer's reading of a token in the first order it accepts, searched once a call for
  // each different token: running text repeats its words and numbers, and a new token costs a
  // search for each order tried. The readings kept are bounded; past that they start again.
  const std::optional<std::string>& verbalize(const Field& token) {
    key_.clear();
    appendKey(token, key_);
    if (const auto found = verbalized_.find(key_); found != verbalized_.end()) return found->second;
    std::optional<std::string> piece;
    for (const auto& candidate : permute(FieldList{token})) {
      piece = engine::apply(verbalizer_, candidate);
      if (piece) break;
    }
    constexpr size_t kMostKept = 4096;
    if (verbalized_.size() >= kMostKept) verbalized_.clear();
    return verbalized_.emplace(key_, std::move(piece)).first->second;
  }

  // A field written so that two fields differ exactly when their keys do: each string with its
  // length before it, each list with its count.
  static void appendKey(const Field& field, std::string& key) {
    const auto appendCount = [&key](size_t n) {
      const auto count = static_cast<uint32_t>(n);
      key.append(reinterpret_cast<const char*>(&count), sizeof(count));
    };
    appendCount(field.name.size());
    key += field.name;
    key += static_cast<char>(field.value.kind);
    switch (field.value.kind) {
      case Val::Kind::Text:
        appendCount(field.value.text.size());
        key += field.value.text;
        break;
      case Val::Kind::List:
        appendCount(field.value.list.size());
        for (const Field& inner : field.value.list) appendKey(inner, key);
        break;
      case Val::Kind::OrderMarker:
        break;
    }
  }

  void toPost(std::string_view text) {
    if (!search_) {
      afterMark(0, text);
      return;
    }
    postIn_ += text;
    if (postIn_.size() < limits_.postBytes) return;
    if (!search_->feed(postIn_, postOut_)) postFailed_ = true;
    postIn_.clear();
    postWritten_ = postWritten_ || !postOut_.empty();
    // Bytes are decoded up to the last ASCII one: nothing before it can still change.
    size_t cut = postOut_.size();
    while (cut > 0 && (static_cast<unsigned char>(postOut_[cut - 1]) & 0x80) != 0) --cut;
    if (cut == 0) return;
    const std::string decoded = engine::decodeLossy(postOut_.substr(0, cut));
    postOut_.erase(0, cut);
    afterMark(0, decoded);
  }

  // The post-processor's output as one search of the whole text gives it; false when that
  // search reads no path or writes nothing, when the text is kept as it was.
  bool finishPost() {
    if (!search_) return true;
    if (postFailed_ || (!postIn_.empty() && !search_->feed(postIn_, postOut_))) return false;
    const std::optional<std::string> rest = search_->finish();
    if (!rest) return false;
    postOut_ += *rest;
    postWritten_ = postWritten_ || !postOut_.empty();
    if (!postWritten_) return false;
    const std::string decoded = engine::decodeLossy(std::move(postOut_));
    afterMark(0, decoded);
    return true;
  }

  // Step 7's replacements, one after another; the result is the text to respace.
  void afterMark(size_t step, std::string_view text) {
    if (step == marks_.size()) {
      result_->append(text);
      return;
    }
    std::string out;
    marks_[step].push(text, out);
    afterMark(step + 1, out);
  }

  const SearchGrammar& classifier_;
  const SearchGrammar& verbalizer_;
  std::string_view text_;
  std::string_view joiner_;
  StreamLimits limits_;
  std::string tags_;
  std::unordered_map<std::string, std::optional<std::string>> verbalized_;
  std::string key_;
  bool firstToken_ = true;
  bool lastEndsInNumber_ = false;
  TrimmedJoin join_;
  std::optional<engine::StreamingSearch> search_;
  std::string postIn_;
  std::string postOut_;
  bool postWritten_ = false;
  bool postFailed_ = false;
  std::array<SpaceBeforeMark, 6> marks_{SpaceBeforeMark('.'), SpaceBeforeMark(','), SpaceBeforeMark('!'),
                                        SpaceBeforeMark('?'), SpaceBeforeMark(';'), SpaceBeforeMark(':')};
  Blocks* result_ = nullptr;
};

// The respaced text's last touches, as it comes: runs of spaces become one, then a no-break space
// (U+00A0, U+202F) a grammar kept as written is the gap itself, and the spaces the joiner put
// beside it go.
class FinalSpaces {
 public:
  template <typename Put>
  void take(char c, Put&& put) {
    if (c == ' ' && lastWasSpace_) return;
    lastWasSpace_ = c == ' ';
    if (!spaceHeld_) {
      if (c != ' ') {
        emit(c, put);
      } else if (!endsWithNoBreak()) {
        spaceHeld_ = true;
      }
      return;
    }
    ahead_ += c;
    if (ahead_ == "\xC2\xA0" || ahead_ == "\xE2\x80\xAF") {
      spaceHeld_ = false;
    } else if (ahead_ == "\xE2" || ahead_ == "\xE2\x80" || ahead_ == "\xC2") {
      return;
    } else {
      // No no-break space after it: the space stays, and what followed is taken afresh (a
      // space among it may be held in turn).
      spaceHeld_ = false;
      emit(' ', put);
      const std::string again = std::move(ahead_);
      ahead_.clear();
      for (const char a : again) takeAfterSpace(a, put);
      return;
    }
    for (const char a : ahead_) emit(a, put);
    ahead_.clear();
  }

  template <typename Put>
  void finish(Put&& put) {
    if (spaceHeld_) emit(' ', put);
    for (const char a : ahead_) emit(a, put);
    spaceHeld_ = false;
    ahead_.clear();
  }

 private:
  // `take` without the collapse, which has seen these bytes already.
  template <typename Put>
  void takeAfterSpace(char c, Put&& put) {
    if (c != ' ') {
      emit(c, put);
    } else if (!endsWithNoBreak()) {
      spaceHeld_ = true;
    }
  }
  template <typename Put>
  void emit(char c, Put&& put) {
    recent_ = (recent_ << 8) | static_cast<unsigned char>(c);
    put(c);
  }
  bool endsWithNoBreak() const { return (recent_ & 0xFFFF) == 0xC2A0 || (recent_ & 0xFFFFFF) == 0xE280AF; }

  bool lastWasSpace_ = false;
  bool spaceHeld_ = false;
  std::string ahead_;      // bytes after the held space that may begin a no-break space
  uint32_t recent_ = 0;    // the last bytes given out
};

// Steps 8 and 9 over the road's text. The respacing needs counts of the whole text: passes that
// only count come first until its assumptions hold. A text of up to a megabyte is respaced beside
// itself; a longer one is read block by block into a result sized for the most the respacing can
// add (two spaces a mark), each block let go once read.
std::string respaced(std::string_view input, Blocks& text, const StreamLimits& limits) {
  const size_t chunkBytes = limits.respaceBytes;
  constexpr size_t kSlice = 64 * 1024;
  PunctRespacer::Assumptions assumptions = PunctRespacer::firstGuess(input);
  const auto eachSlice = [&](auto&& take) {
    text.forEach([&](std::string_view block) {
      for (size_t at = 0; at < block.size(); at += kSlice) take(block.substr(at, kSlice));
    }, false);
  };
  std::string result;
  FinalSpaces spaces;
  const auto put = [&](char c) { result += c; };
  if (text.size() <= limits.respaceBeside) {
    const std::string whole = text.joined();
    while (true) {
      PunctRespacer respacer(input, assumptions);
      respacer.setChunkBytes(chunkBytes);
      std::string out;
      out.reserve(whole.size() + whole.size() / 8);
      respacer.push(whole, out);
      respacer.finish(out);
      if (!respacer.held()) {
        assumptions = respacer.corrected();
        continue;
      }
      result.reserve(out.size());
      for (const char c : out) spaces.take(c, put);
      spaces.finish(put);
      return result;
    }
  }
  size_t room = 0;
  eachSlice([&](std::string_view slice) { room += PunctRespacer::mostAdded(slice) + 8; });
  while (true) {
    PunctRespacer counting(input, assumptions);
    counting.setChunkBytes(chunkBytes);
    std::string discarded;
    eachSlice([&](std::string_view slice) {
      counting.push(slice, discarded);
      discarded.clear();
    });
    counting.finish(discarded);
    if (counting.held()) break;
    assumptions = counting.corrected();
  }
  result.reserve(text.size() + room);
  PunctRespacer respacer(input, assumptions);
  respacer.setChunkBytes(chunkBytes);
  std::string out;
  const auto write = [&] {
    for (const char c : out) spaces.take(c, put);
    out.clear();
  };
  text.forEach([&](std::string_view block) {
    for (size_t at = 0; at < block.size(); at += kSlice) {
      respacer.push(block.substr(at, kSlice), out);
      write();
    }
  }, true);
  respacer.finish(out);
  write();
  spaces.finish(put);
  return result;
}

}  // namespace

std::vector<std::vector<size_t>> perms(size_t n) {
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::vector<std::vector<size_t>> out;
  do {
    out.push_back(order);
  } while (std::next_permutation(order.begin(), order.end()));
  return out;
}

std::vector<std::string> permute(const FieldList& fields) {
  const bool fixed = std::any_of(fields.begin(), fields.end(),
                                 [](const Field& f) { return f.name == "preserve_order"; });
  std::vector<std::vector<size_t>> orders;
  if (fixed) {
    orders.emplace_back(fields.size());
    std::iota(orders.back().begin(), orders.back().end(), size_t{0});
  } else {
    orders = perms(fields.size());
  }
  std::vector<std::string> candidates;
  for (const auto& order : orders) {
    auto more = serializations(fields, order);
    candidates.insert(candidates.end(), std::make_move_iterator(more.begin()),
                      std::make_move_iterator(more.end()));
  }
  return candidates;
}

std::string post_process_punct(std::string_view input, std::string_view normalized) {
  PunctRespacer::Assumptions assumptions = PunctRespacer::firstGuess(input);
  while (true) {
    PunctRespacer respacer(input, assumptions);
    std::string out;
    respacer.push(normalized, out);
    respacer.finish(out);
    if (respacer.held()) return out;
    assumptions = respacer.corrected();
  }
}

std::string normalize(const SearchGrammar& classifier, const SearchGrammar& verbalizer,
                      const SearchGrammar* postProcessor, std::string_view text,
                      std::string_view joiner) {
  return normalize(classifier, verbalizer, postProcessor, text, joiner, StreamLimits{});
}

std::string normalize(const SearchGrammar& classifier, const SearchGrammar& verbalizer,
                      const SearchGrammar* postProcessor, std::string_view text,
                      std::string_view joiner, const StreamLimits& limits) {
  // The post-processor's acceptance is only known at the end: it is assumed, and the text goes
  // through again without it in the rare case it was wrong.
  const SearchGrammar* post = postProcessor;
  while (true) {
    Road road(classifier, verbalizer, post, text, joiner, limits);
    Blocks result;
    switch (road.run(result)) {
      case Road::Outcome::Done:
        return respaced(text, result, limits);
      case Road::Outcome::Unreadable:
        return std::string(text);
      case Road::Outcome::Unverbalized:
        return keepUnread(classifier, verbalizer, postProcessor, text, joiner);
      case Road::Outcome::PostRejected:
        post = nullptr;
        break;
    }
  }
}

}  // namespace normwright::grammar::driver
