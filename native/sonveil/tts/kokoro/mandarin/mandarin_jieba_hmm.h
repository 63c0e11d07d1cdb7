#include "sonveil/runtime/engine_error.h"
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>


namespace sonveil {

enum class MandarinJiebaHmmLoadErrorCase { truncated, wrongSize };

// States of the word-segmentation model; the value indexes every four-entry row.
enum class JiebaHmmState : int { begin = 0, middle = 1, end = 2, single = 3 };

constexpr std::array<JiebaHmmState, 4> kJiebaHmmStates = {JiebaHmmState::begin, JiebaHmmState::middle,
                                                          JiebaHmmState::end, JiebaHmmState::single};

// Nothing outside 0...3.
std::optional<JiebaHmmState> jiebaHmmState(int rawValue);

// The states that may precede `state`, in tie-breaking order.
const std::array<JiebaHmmState, 2>& allowedPredecessors(JiebaHmmState state);

// Start, transition and emission log-probabilities of the segmenter. Immutable; copies share the
// emission table.
class MandarinJiebaHmmTables {
 public:
  using Row = std::array<double, 4>;
  using Emit = std::unordered_map<std::string, Row>;  // one-scalar character -> row

  class LoadError : public EngineErrorOf<LoadError, MandarinJiebaHmmLoadErrorCase> {
   public:
    static LoadError truncated(const std::string& what);
    static LoadError wrongSize(const std::string& table, std::int64_t expected, std::int64_t actual);

    const std::string& text() const { return subject(); }  // what, or the table name
    std::int64_t expected() const { return expected_; }
    std::int64_t actual() const { return actual_; }

   private:
    using EngineErrorOf::EngineErrorOf;
    std::int64_t expected_ = 0;
    std::int64_t actual_ = 0;
  };

  // The three file images, as encoded() writes them.
  struct Encoded {
    std::string start;
    std::string trans;
    std::string emit;
  };

  // Emission of a character the table lacks, in all four states: large but finite.
  static constexpr double unknownCharLogProb = -3.14e38;

  MandarinJiebaHmmTables(Row start, std::array<Row, 4> trans, Emit emit);

  // Decodes jieba_hmm_start.bin (16 bytes), jieba_hmm_trans.bin (64 bytes) and
  // jieba_hmm_emit.bin (20-byte rows), checked in that order. Throws LoadError.
  static MandarinJiebaHmmTables decode(std::string_view startData, std::string_view transData,
                                       std::string_view emitData);
  // Reads the three files from `directory` in that order (read errors pass through and stop
  // before later files), then decodes them.
  static MandarinJiebaHmmTables load(const std::filesystem::path& directory);

  // The inverse of decode: emission rows sorted by code point.
  Encoded encoded() const;

  const Row& start() const { return data_->start; }
  const std::array<Row, 4>& trans() const { return data_->trans; }
  const Emit& emit() const { return data_->emit; }

 private:
  struct Data {
    Row start;
    std::array<Row, 4> trans;
    Emit emit;
  };
  std::shared_ptr<const Data> data_;
};

// Viterbi segmentation of a run of Han characters into words.
class MandarinJiebaHmm {
 public:
  explicit MandarinJiebaHmm(MandarinJiebaHmmTables tables) : tables_(std::move(tables)) {}

  // The words of the text (user-perceived characters), in order; they concatenate to the input.
  // Characters the table lacks score unknownCharLogProb. Never fails.
  std::vector<std::string> segment(std::string_view text) const;

  const MandarinJiebaHmmTables& tables() const { return tables_; }

 private:
  MandarinJiebaHmmTables tables_;
};

}  // namespace sonveil
