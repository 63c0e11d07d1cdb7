#include "sonveil/tts/kokoro/mandarin/mandarin_jieba_hmm.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "sonveil/tts/frontend/file_contents.h"
#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/kokoro/mandarin/little_endian.h"

namespace sonveil {

std::optional<JiebaHmmState> jiebaHmmState(int rawValue) {
  if (rawValue < 0 || rawValue > 3) return std::nullopt;
  return static_cast<JiebaHmmState>(rawValue);
}

const std::array<JiebaHmmState, 2>& allowedPredecessors(JiebaHmmState state) {
  using S = JiebaHmmState;
  static const std::array<std::array<S, 2>, 4> table = {{
      {S::end, S::single},    // begin
      {S::middle, S::begin},  // middle
      {S::begin, S::middle},  // end
      {S::single, S::end},    // single
  }};
  return table[static_cast<std::size_t>(state)];
}

// --- errors

MandarinJiebaHmmTables::LoadError MandarinJiebaHmmTables::LoadError::truncated(const std::string& what) {
  return LoadError(Case::truncated, Kind::modelLoadFailed, "Jieba HMM table " + what + " is truncated",
                   platform::caseForm("truncated", what), what);
}

MandarinJiebaHmmTables::LoadError MandarinJiebaHmmTables::LoadError::wrongSize(const std::string& table,
                                                                               std::int64_t expected,
                                                                               std::int64_t actual) {
  LoadError e(Case::wrongSize, Kind::modelLoadFailed,
              "Jieba HMM table " + table + " has size " + std::to_string(actual) + " bytes, expected " +
                  std::to_string(expected),
              "wrongSize(\"" + table + "\", expected: " + std::to_string(expected) +
                  ", actual: " + std::to_string(actual) + ")",
              table);
  e.expected_ = expected;
  e.actual_ = actual;
  return e;
}

// --- tables

MandarinJiebaHmmTables::MandarinJiebaHmmTables(Row start, std::array<Row, 4> trans, Emit emit)
    : data_(std::make_shared<const Data>(Data{start, trans, std::move(emit)})) {}

MandarinJiebaHmmTables MandarinJiebaHmmTables::decode(std::string_view startData, std::string_view transData,
                                                      std::string_view emitData) {
  if (startData.size() != 16) throw LoadError::wrongSize("start", 16, static_cast<std::int64_t>(startData.size()));
  Row start{};
  for (std::size_t i = 0; i < 4; ++i) start[i] = mandarin_le::f32(startData, 4 * i);

  if (transData.size() != 64) throw LoadError::wrongSize("trans", 64, static_cast<std::int64_t>(transData.size()));
  std::array<Row, 4> trans{};
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t j = 0; j < 4; ++j) trans[i][j] = mandarin_le::f32(transData, 16 * i + 4 * j);
  }

  constexpr std::size_t kRow = 20;
  if (emitData.size() % kRow != 0) throw LoadError::truncated("emit (size not a multiple of 20)");
  Emit emit;
  emit.reserve(emitData.size() / kRow);
  for (std::size_t at = 0; at < emitData.size(); at += kRow) {
    const std::uint32_t cp = mandarin_le::u32(emitData, at);
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%X", cp);
      throw LoadError::truncated(std::string("emit codepoint U+") + hex);
    }
    Row row{};
    for (std::size_t k = 0; k < 4; ++k) row[k] = mandarin_le::f32(emitData, at + 4 + 4 * k);
    std::string key;
    unicode::appendUtf8(key, cp);
    emit.insert_or_assign(std::move(key), row);
  }
  return MandarinJiebaHmmTables(start, trans, std::move(emit));
}

MandarinJiebaHmmTables MandarinJiebaHmmTables::load(const std::filesystem::path& directory) {
  const std::string start = readFileContents(directory / "jieba_hmm_start.bin");
  const std::string trans = readFileContents(directory / "jieba_hmm_trans.bin");
  const std::string emit = readFileContents(directory / "jieba_hmm_emit.bin");
  return decode(start, trans, emit);
}

MandarinJiebaHmmTables::Encoded MandarinJiebaHmmTables::encoded() const {
  Encoded out;
  for (double v : start()) mandarin_le::appendF32(out.start, static_cast<float>(v));
  for (const Row& row : trans()) {
    for (double v : row) mandarin_le::appendF32(out.trans, static_cast<float>(v));
  }
  std::vector<std::pair<std::uint32_t, const Row*>> rows;
  rows.reserve(emit().size());
  for (const auto& [key, row] : emit()) {
    const std::u32string s = unicode::scalars(key);
    rows.emplace_back(s.empty() ? 0u : static_cast<std::uint32_t>(s.front()), &row);
  }
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  out.emit.reserve(rows.size() * 20);
  for (const auto& [cp, row] : rows) {
    mandarin_le::appendU32(out.emit, cp);
    for (double v : *row) mandarin_le::appendF32(out.emit, static_cast<float>(v));
  }
  return out;
}

// --- segmentation

std::vector<std::string> MandarinJiebaHmm::segment(std::string_view text) const {
  std::vector<std::string> chars = unicode::characters(text);
  const std::size_t n = chars.size();
  if (n <= 1) return chars;

  constexpr double kNegInf = -std::numeric_limits<double>::infinity();
  constexpr MandarinJiebaHmmTables::Row kUnknown = {
      MandarinJiebaHmmTables::unknownCharLogProb, MandarinJiebaHmmTables::unknownCharLogProb,
      MandarinJiebaHmmTables::unknownCharLogProb, MandarinJiebaHmmTables::unknownCharLogProb};
  const auto& emit = tables_.emit();
  const auto& start = tables_.start();
  const auto& trans = tables_.trans();
  auto emission = [&](std::size_t t) -> const MandarinJiebaHmmTables::Row& {
    const auto it = emit.find(chars[t]);
    return it == emit.end() ? kUnknown : it->second;
  };

  std::vector<std::array<double, 4>> v(n);
  std::vector<std::array<std::uint8_t, 4>> back(n);
  {
    const auto& e = emission(0);
    for (std::size_t s = 0; s < 4; ++s) {
      const bool opens = s == static_cast<std::size_t>(JiebaHmmState::begin) ||
                         s == static_cast<std::size_t>(JiebaHmmState::single);
      v[0][s] = opens ? start[s] + e[s] : kNegInf;
      back[0][s] = static_cast<std::uint8_t>(s);
    }
  }
  for (std::size_t t = 1; t < n; ++t) {
    const auto& e = emission(t);
    for (JiebaHmmState state : kJiebaHmmStates) {
      const auto s = static_cast<std::size_t>(state);
      const auto& preds = allowedPredecessors(state);
      double best = kNegInf;
      auto bestPred = static_cast<std::size_t>(preds[0]);
      for (JiebaHmmState pred : preds) {
        const auto p = static_cast<std::size_t>(pred);
        const double score = e[s] + (v[t - 1][p] + trans[p][s]);
        if (score > best) {
          best = score;
          bestPred = p;
        }
      }
      v[t][s] = best;
      back[t][s] = static_cast<std::uint8_t>(bestPred);
    }
  }

  const auto endIdx = static_cast<std::size_t>(JiebaHmmState::end);
  const auto singleIdx = static_cast<std::size_t>(JiebaHmmState::single);
  std::vector<std::size_t> states(n);
  states[n - 1] = v[n - 1][singleIdx] <= v[n - 1][endIdx] ? endIdx : singleIdx;
  for (std::size_t t = n - 1; t >= 1; --t) states[t - 1] = back[t][states[t]];

  std::vector<std::string> words;
  std::string pending;
  for (std::size_t t = 0; t < n; ++t) {
    pending += chars[t];
    if (states[t] == endIdx || states[t] == singleIdx) {
      words.push_back(std::move(pending));
      pending.clear();
    }
  }
  // The walk-back never leaves a word open; keep the text whole if it somehow did.
  if (!pending.empty()) words.push_back(std::move(pending));
  return words;
}

}  // namespace sonveil
