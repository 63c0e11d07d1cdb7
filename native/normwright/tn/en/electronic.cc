#include "normwright/tn/en/electronic.h"

#include <unordered_set>
#include <vector>

#include "normwright/text/unicode_text.h"
#include "normwright/tn/en/number_words.h"

namespace normwright::tn::en::electronic {
namespace {

using WordSet = std::unordered_set<std::string_view>;

const WordSet& PROTOCOL_UPPER() {
  static const WordSet set = {"http", "https", "www", "ftp"};
  return set;
}
const WordSet& GTLD() {
  static const WordSet set = {"com", "org", "net", "edu", "gov", "mil", "int", "info", "biz", "io"};
  return set;
}
const WordSet& CCTLD() {
  static const WordSet set = {"de", "fr", "it", "sm", "uk", "us", "ca", "au", "jp", "cn", "ru", "es",
                              "nl", "se", "no", "fi", "dk", "pl", "br", "in", "mx", "kr", "ch", "at",
                              "be", "pt", "gr", "ie", "cz", "hu", "ro", "tr", "za", "nz", "sg", "hk"};
  return set;
}
const WordSet& BRAND() {
  static const WordSet set = {"nvidia", "cuda", "dgx", "rtx", "basepod"};
  return set;
}
const WordSet& EXT_UPPER() {
  static const WordSet set = {"html", "htm", "xml", "css", "json", "php", "asp", "sql"};
  return set;
}
const std::vector<std::string_view>& WORDS() {
  static const std::vector<std::string_view> words = {
      "drive", "sim", "early", "access", "program", "rtx", "developer", "basepod",
      "cuda", "cv", "enterprise", "services", "nvidia", "dgx", "pro", "help"};
  return words;
}

bool in(const WordSet& set, std::string_view word) { return set.contains(word); }

std::optional<std::string_view> label_symbol_word(char c) {
  switch (c) {
    case '&': return "ampersand";
    case '+': return "plus";
    case '-': return "dash";
    case '_': return "underscore";
    case '~': return "tilde";
    default: return std::nullopt;
  }
}

// "earlyaccess" "early access": greedy longest entries from the front, without backtracking.
std::optional<std::string> split_run_together(std::string_view word) {
  std::vector<std::string> parts;
  std::size_t pos = 0;
  while (pos < word.size()) {
    std::string_view best;
    for (std::string_view entry : WORDS()) {
      if (entry.size() > best.size() && word.substr(pos).starts_with(entry)) best = entry;
    }
    if (best.empty()) return std::nullopt;
    parts.push_back(in(BRAND(), best) ? text::ascii_upper(best) : std::string(best));
    pos += best.size();
  }
  if (parts.size() < 2) return std::nullopt;
  return text::join(parts, " ");
}

std::vector<std::string_view> split_on(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

std::optional<std::string> parse_slash_words(std::string_view text) {
  if (text.find('/') == std::string_view::npos || text.find('.') != std::string_view::npos ||
      text.find('@') != std::string_view::npos || text::equals_ascii_ignore_case(text, "and/or")) {
    return std::nullopt;
  }
  std::vector<std::string> parts;
  for (std::string_view part : split_on(text, '/')) {
    part = text::trim_white_space(part);
    if (!text::all_ascii_letters(part)) return std::nullopt;
    parts.push_back(text::ascii_lower(part));
  }
  if (parts.size() < 2) return std::nullopt;
  return text::join(parts, " slash ");
}

std::optional<std::string> parse_ipv4(std::string_view text) {
  const std::vector<std::string_view> groups = split_on(text, '.');
  if (groups.size() != 4) return std::nullopt;
  std::vector<std::string> spoken;
  for (std::string_view group : groups) {
    if (group.size() > 3 || !text::all_ascii_digits(group)) return std::nullopt;
    spoken.push_back(spell_digits(group));
  }
  return text::join(spoken, " dot ");
}

}  // namespace

std::string case_word(std::string_view input, bool address, bool top_level) {
  const std::string word = text::ascii_lower(input);
  if (address && !top_level) {
    if (auto split = split_run_together(word)) return *split;
  }
  if (word == "jpg") return "jpeg";
  if (in(PROTOCOL_UPPER(), word)) return text::ascii_upper(word);
  if (address && in(BRAND(), word)) return text::ascii_upper(word);
  if (in(CCTLD(), word)) return address || top_level ? text::ascii_upper(word) : word;
  if (top_level) {
    if (in(GTLD(), word)) return word;
    return address ? text::ascii_upper(word) : word;
  }
  return word;
}

std::string render_label(std::string_view label, bool address, bool top_level) {
  if (label.empty()) return {};
  if (text::all_ascii_letters(label)) return case_word(label, address, top_level);
  std::vector<std::string> pieces;
  for (std::size_t pos = 0; pos < label.size();) {
    const char c = label[pos];
    if (text::is_ascii_letter(c)) {
      std::size_t end = pos;
      while (end < label.size() && text::is_ascii_letter(label[end])) ++end;
      pieces.push_back(case_word(label.substr(pos, end - pos), address, false));
      pos = end;
    } else if (text::is_ascii_digit(c)) {
      pieces.push_back(spell_digits(label.substr(pos, 1)));
      ++pos;
    } else if (const auto word = label_symbol_word(c)) {
      pieces.emplace_back(*word);
      ++pos;
    } else {
      pos += text::decode_at(label, pos).length;
    }
  }
  return text::join(pieces, " ");
}

std::string render_remainder(std::string_view text, bool address) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  const auto flush = [&](std::size_t end) {
    if (end > start) pieces.push_back(render_label(text.substr(start, end - start), address, false));
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char* word = c == '.' ? "dot" : c == '/' ? "slash" : c == ':' ? "colon" : nullptr;
    if (word == nullptr) continue;
    flush(i);
    pieces.emplace_back(word);
    start = i + 1;
  }
  flush(text.size());
  const std::size_t n = pieces.size();
  if (n >= 2 && pieces[n - 2] == "dot" && in(EXT_UPPER(), text::ascii_lower(pieces[n - 1]))) {
    pieces[n - 1] = text::ascii_upper(pieces[n - 1]);
  }
  return text::join(pieces, " ");
}

std::string render_domain_path(std::string_view text, bool address) {
  const std::size_t slash = text.find('/');
  const std::vector<std::string_view> labels = split_on(text.substr(0, slash), '.');
  std::vector<std::string> readings;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    readings.push_back(render_label(labels[i], address, i + 1 == labels.size()));
  }
  std::string host = text::join(readings, " dot ");
  if (slash == std::string_view::npos) return host;
  return text::concat(host, " slash ", render_remainder(text.substr(slash + 1), address));
}

bool is_bare_domain(std::string_view text) {
  const std::vector<std::string_view> labels = split_on(text.substr(0, text.find('/')), '.');
  if (labels.size() < 2) return false;
  for (std::string_view label : labels) {
    if (label.empty()) return false;
  }
  const std::string_view last = labels.back();
  if (last.size() < 2 || last.size() > 4 || !text::all_ascii_letters(last)) return false;
  for (std::size_t i = 0; i + 1 < labels.size(); ++i) {
    for (char c : labels[i]) {
      if (text::is_ascii_letter(c)) return true;
    }
  }
  return false;
}

std::optional<std::string> parse_email(std::string_view text) {
  const std::size_t at = text.find('@');
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view local = text.substr(0, at);
  const std::string_view domain = text.substr(at + 1);
  if (local.empty() || domain.empty() || domain.find('@') != std::string_view::npos) return std::nullopt;
  std::vector<std::string> pieces;
  for (std::string_view piece : split_on(local, '.')) pieces.push_back(render_label(piece, true, false));
  return text::concat(text::join(pieces, " dot "), " at ", render_domain_path(domain, true));
}

std::optional<std::string> parse(std::string_view input) {
  const std::string_view text = text::trim_white_space(input);
  if (text.empty()) return std::nullopt;
  const char first = text.front();
  const char last = text.back();
  if (!text::is_ascii_letter(first) && !text::is_ascii_digit(first)) return std::nullopt;
  if (!text::is_ascii_letter(last) && !text::is_ascii_digit(last) && last != '/') return std::nullopt;

  if (auto words = parse_slash_words(text)) return words;
  if (text::contains_white_space(text)) return std::nullopt;
  if (auto address = parse_ipv4(text)) return address;
  if (text.find('@') != std::string_view::npos) return parse_email(text);

  const std::string lower = text::ascii_lower(text);
  static constexpr std::pair<std::string_view, std::string_view> kProtocols[] = {
      {"https:", "HTTPS"}, {"http:", "HTTP"}, {"ftp:", "FTP"}, {"file:", "file"}};
  for (const auto& [prefix, word] : kProtocols) {
    if (lower.starts_with(prefix)) {
      return text::concat(word, " ", render_remainder(text.substr(prefix.size() - 1), true));
    }
  }
  if (lower.starts_with("www.")) return render_remainder(text, true);
  if (is_bare_domain(text)) return render_domain_path(text, false);
  return std::nullopt;
}

}  // namespace normwright::tn::en::electronic
