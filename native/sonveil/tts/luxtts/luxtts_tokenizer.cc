#include "sonveil/tts/luxtts/luxtts_tokenizer.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "platform/base/error.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/frontend/file_contents.h"
#include "sonveil/tts/luxtts/luxtts_error.h"
#include "sonveil/tts/luxtts/luxtts_text.h"

namespace sonveil {
namespace {

// Base-10 with an optional sign and nothing else around it.
bool parseId(std::string_view text, int64_t& id) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, id);
  return ec == std::errc() && stop == end;
}

}  // namespace

LuxTtsTokenizer::LuxTtsTokenizer(const std::filesystem::path& tokensFile) {
  std::string text;
  try {
    text = readUtf8FileContents(tokensFile);
  } catch (const std::exception& e) {
    throw LuxTtsError::tokenizerFailed("cannot read " + tokensFile.string() + ": " + platform::describe(e));
  }
  *this = parse(text);
}

LuxTtsTokenizer LuxTtsTokenizer::parse(std::string_view text) {
  LuxTtsTokenizer out;
  luxtts::forEachLine(text, [&](std::string_view line) {
    const std::size_t tab = line.find('\t');
    int64_t id = 0;
    if (tab == std::string_view::npos || !parseId(line.substr(tab + 1), id)) {
      throw LuxTtsError::tokenizerFailed("malformed tokens.txt line: " + std::string(line));
    }
    std::string token(line.substr(0, tab));
    if (out.tokenToId_.count(token) != 0) throw LuxTtsError::tokenizerFailed("duplicate token: " + token);
    out.tokenToId_.emplace(std::move(token), id);
  });
  const auto pad = out.tokenToId_.find("_");
  if (pad == out.tokenToId_.end()) throw LuxTtsError::tokenizerFailed("tokens.txt has no pad token '_'");
  out.padId_ = pad->second;
  return out;
}

std::vector<int64_t> LuxTtsTokenizer::tokenIds(std::string_view phonemes) const {
  const std::u32string scalars = unicode::scalars(phonemes);
  std::vector<int64_t> ids;
  ids.reserve(scalars.size());
  std::set<std::string> skipped;
  std::string one;
  for (char32_t c : scalars) {
    one.clear();
    unicode::appendUtf8(one, c);
    const auto hit = tokenToId_.find(one);
    if (hit != tokenToId_.end()) {
      ids.push_back(hit->second);
    } else {
      skipped.insert(one);
    }
  }
  if (!skipped.empty()) {
    std::string list;
    for (const auto& s : skipped) {
      if (!list.empty()) list += ' ';
      list += s;
    }
    static const AppLogger logger("LuxTtsTokenizer");
    logger.warning("Skipped OOV phoneme tokens: " + list);
  }
  return ids;
}

std::vector<int64_t> LuxTtsTokenizer::tokenIds(const std::vector<std::string>& tokens) const {
  std::vector<int64_t> ids;
  for (const auto& token : tokens) {
    const auto hit = tokenToId_.find(token);
    if (hit != tokenToId_.end()) ids.push_back(hit->second);
  }
  return ids;
}

}  // namespace sonveil
