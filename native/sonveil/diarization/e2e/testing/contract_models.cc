#include "sonveil/diarization/e2e/testing/contract_models.h"

#include "platform/coreml/testing/model_builder.h"

namespace sonveil::testing {
namespace {

using coreml::DataType;
using coreml::testing::ints;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::tuple;
using coreml::testing::Var;

// sigmoid of the first 4 values of each row of [1, rows, dims].
Var firstFourSigmoid(ModelBuilder& b, const Var& x, std::int64_t rows) {
  auto head = b.op("slice_by_size", {{"x", x}, {"begin", ints({0, 0, 0})}, {"size", ints({1, rows, 4})}});
  return b.op("sigmoid", {{"x", head}});
}

}  // namespace

void writeSortformerModel(const std::filesystem::path& folder, const SortformerModelSpec& s) {
  ModelBuilder b;
  const std::int64_t frames = s.chunkMelFrames / 8;
  auto chunk = b.input("chunk", DataType::Float32, {1, s.chunkMelFrames, 128});
  auto chunkLengths = b.input("chunk_lengths", DataType::Int32, {1});
  auto spkcache = b.input("spkcache", DataType::Float32, {1, s.spkcacheLen, s.preEncoderDims});
  b.input("spkcache_lengths", DataType::Int32, {1});
  auto fifo = b.input("fifo", DataType::Float32, {1, s.fifoLen, s.preEncoderDims});
  b.input("fifo_lengths", DataType::Int32, {1});

  auto grouped = b.op("reshape", {{"x", chunk}, {"shape", ints({1, frames, 8 * 128})}});
  auto embs = b.op("slice_by_size", {{"x", grouped}, {"begin", ints({0, 0, 0})}, {"size", ints({1, frames, s.preEncoderDims})}});
  auto preds = b.op("concat", {{"values", tuple({firstFourSigmoid(b, spkcache, s.spkcacheLen),
                                                 firstFourSigmoid(b, fifo, s.fifoLen), firstFourSigmoid(b, embs, frames)})},
                               {"axis", 1},
                               {"interleave", false}});
  auto seven = b.constantInt("seven", {7}, {1});
  auto eight = b.constantInt("eight", {8}, {1});
  Var lengths = b.op("floor_div", {{"x", b.op("add", {{"x", chunkLengths}, {"y", seven}})}, {"y", eight}});
  if (s.emptyLengths) {
    lengths = b.op("slice_by_index", {{"x", lengths}, {"begin", ints({1})}, {"end", ints({1})}});
  }
  if (!s.predsName.empty()) b.output(s.predsName, preds);
  if (!s.lengthsName.empty()) b.output(s.lengthsName, lengths);
  if (!s.embsName.empty()) {
    if (s.embsFloat16) embs = b.op("cast", {{"x", embs}, {"dtype", "fp16"}}, OutSpec{.dtype = "fp16"});
    b.output(s.embsName, embs);
  }
  for (const auto& [key, value] : s.metadata) b.metadata(key, value);
  b.write(folder);
}

}  // namespace sonveil::testing
