#include "platform/calendar/ical_tree.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace platform::calendar {
namespace {

// Follows the logical lines of iCalendar text as the parser unfolds them (a line feed followed
// by a space or tab continues the line) and counts how deep BEGIN lines nest; END pops one
// level, as it pops the parser's stack. Errs on the deep side: the parser drops white space
// after a name, so a BEGIN counts with white space anywhere in its name, an END only without.
// Names are compared without case.
class NestingDepth {
 public:
  explicit NestingDepth(std::size_t max) : max_(max) {}

  // Reads the next bytes; false once the nesting went deeper than the bound.
  bool feed(const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      const char c = data[i];
      if (state_ == State::rest) {
        const auto* newline = static_cast<const char*>(std::memchr(data + i, '\n', size - i));
        if (!newline) return true;
        i = static_cast<std::size_t>(newline - data);
        continued_ = State::rest;
        state_ = State::lineEnd;
        continue;
      }
      if (state_ == State::lineEnd) {
        if (c == ' ' || c == '\t') {
          state_ = continued_;
          continue;
        }
        loose_.clear();
        exact_.clear();
        carriageReturn_ = false;
        state_ = State::name;
      }
      if (!name(c)) return false;
    }
    return true;
  }

 private:
  enum class State { name, rest, lineEnd };

  // One byte of a property name; false when a BEGIN went too deep.
  bool name(char c) {
    if (c == '\n') {
      carriageReturn_ = false;  // the line end's own
      continued_ = State::name;
      state_ = State::lineEnd;
      return true;
    }
    if (carriageReturn_) {
      if (exact_.size() < 6) exact_ += '\r';
      carriageReturn_ = false;
    }
    if (c == '\r') {
      carriageReturn_ = true;
    } else if (c == ':' || c == ';') {
      if (loose_ == "BEGIN" && ++depth_ > max_) return false;
      if (exact_ == "END" && depth_ > 0) --depth_;
      state_ = State::rest;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      if (!std::isspace(byte)) loose_ += static_cast<char>(std::toupper(byte));
      if (exact_.size() < 6) exact_ += static_cast<char>(std::toupper(byte));
      if (loose_.size() > 5) state_ = State::rest;  // longer than BEGIN: neither BEGIN nor END
    }
    return true;
  }

  State state_ = State::name;
  State continued_ = State::rest;  // where a folded continuation line goes on
  std::string loose_;              // the name without any white space
  std::string exact_;              // the name as written
  bool carriageReturn_ = false;    // a carriage return that may end the line
  std::size_t depth_ = 0;
  std::size_t max_;
};

// Hands libical the text in pieces of at most `size - 1` bytes, each ending at the latest at a
// line feed. libical's own string reader searches for the line end again for every piece, which
// takes time quadratic in the length of a long unfolded line (a base64 attachment).
struct TextSource {
  const char* at;
  const char* end;
  NestingDepth depth;
  bool tooDeep = false;
};

char* nextPiece(char* out, size_t size, void* data) {
  auto* source = static_cast<TextSource*>(data);
  if (source->at == source->end || size < 2 || source->tooDeep) return nullptr;
  const size_t room = std::min<size_t>(size - 1, static_cast<size_t>(source->end - source->at));
  const auto* newline = static_cast<const char*>(std::memchr(source->at, '\n', room));
  const size_t take = newline ? static_cast<size_t>(newline - source->at) + 1 : room;
  if (!source->depth.feed(source->at, take)) {
    // Ends the text here; what was parsed so far is thrown away.
    source->tooDeep = true;
    return nullptr;
  }
  std::memcpy(out, source->at, take);
  out[take] = '\0';
  source->at += take;
  return out;
}

// Visits the components below `root` in document order, with one child iterator per level
// instead of one stack frame; `visit` returns whether to go into the component it was given.
template <typename Visit>
void walkChildren(icalcomponent* root, Visit visit) {
  if (!root) return;
  std::vector<icalcompiter> open{icalcomponent_begin_component(root, ICAL_ANY_COMPONENT)};
  while (!open.empty()) {
    icalcomponent* child = icalcompiter_deref(&open.back());
    if (!child) {
      open.pop_back();
      continue;
    }
    icalcompiter_next(&open.back());
    if (visit(child)) open.push_back(icalcomponent_begin_component(child, ICAL_ANY_COMPONENT));
  }
}

}  // namespace

void freeComponentTree(icalcomponent* root) {
  // Detaches one child at a time and frees components once they have none left.
  std::vector<icalcomponent*> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    icalcomponent* component = pending.back();
    if (icalcomponent* child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT)) {
      icalcomponent_remove_component(component, child);
      pending.push_back(child);
    } else {
      pending.pop_back();
      icalcomponent_free(component);
    }
  }
}

ParsedCalendar parseCalendar(const std::string& content, std::size_t maxDepth) {
  const size_t length = std::min(content.find('\0'), content.size());
  TextSource source{content.data(), content.data() + length, NestingDepth(maxDepth)};
  icalparser* parser = icalparser_new();
  if (!parser) return {};
  icalparser_set_gen_data(parser, &source);
  ParsedCalendar result;
  result.root.reset(icalparser_parse(parser, nextPiece));
  icalparser_free(parser);
  if (source.tooDeep) {
    result.root.reset();
    result.tooDeep = true;
  }
  return result;
}

std::vector<icalcomponent*> eventsOf(icalcomponent* root) {
  std::vector<icalcomponent*> events;
  if (root && icalcomponent_isa(root) == ICAL_VEVENT_COMPONENT) return {root};
  walkChildren(root, [&](icalcomponent* child) {
    const icalcomponent_kind kind = icalcomponent_isa(child);
    if (kind == ICAL_VEVENT_COMPONENT) events.push_back(child);
    return kind == ICAL_VCALENDAR_COMPONENT;
  });
  return events;
}

std::vector<icalcomponent*> allComponents(icalcomponent* root) {
  std::vector<icalcomponent*> all;
  if (root) all.push_back(root);
  walkChildren(root, [&](icalcomponent* child) {
    all.push_back(child);
    return true;
  });
  return all;
}

}  // namespace platform::calendar
