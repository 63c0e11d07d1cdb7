#include "whisper/encoder_folder/encoder_folder_writer.h"

#include <stdexcept>
#include <vector>

#include "platform/coreml/testing/model_builder.h"
#include "whisper/coreml_encoder/whisper_model_file.h"

namespace pelk {

namespace {

using coreml::DataType;
using coreml::testing::ints;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::Var;

// ggml's GELU is the tanh approximation; the layer norms use whisper.cpp's epsilon.
constexpr const char* kGelu = "TANH_APPROXIMATION";
constexpr double kNormEpsilon = 1e-5;

class EncoderGraph {
 public:
  EncoderGraph(WhisperModelFile& file, ModelBuilder& b) : file_(file), b_(b) {}

  // A weight in its stored precision, under a name the folder can carry.
  Var weight(const std::string& name, const std::vector<int64_t>& shape, const std::vector<int64_t>& folderShape = {}) {
    std::string constName = name;
    for (char& c : constName) {
      if (c == '.') c = '_';
    }
    const bool half = file_.tensor(name, shape).half;
    return b_.constant(constName, file_.values(name, shape), folderShape.empty() ? shape : folderShape,
                       half ? DataType::Float16 : DataType::Float32);
  }

  Var gelu(const Var& x) { return b_.op("gelu", {{"x", x}, {"mode", kGelu}}); }

  Var norm(const Var& x, const std::string& prefix, int64_t width, const OutSpec& out = {}) {
    return b_.op("layer_norm",
                 {{"x", x},
                  {"axes", ints({-1})},
                  {"gamma", weight(prefix + ".weight", {width})},
                  {"beta", weight(prefix + ".bias", {width})},
                  {"epsilon", kNormEpsilon}},
                 out);
  }

  Var linear(const Var& x, const std::string& prefix, int64_t out, int64_t in, bool bias = true) {
    if (!bias) return b_.op("linear", {{"x", x}, {"weight", weight(prefix + ".weight", {out, in})}});
    return b_.op("linear",
                 {{"x", x}, {"weight", weight(prefix + ".weight", {out, in})}, {"bias", weight(prefix + ".bias", {out})}});
  }

  Var conv(const Var& x, const std::string& prefix, int64_t out, int64_t in, int64_t stride) {
    // ggml's half padding: one frame on each side for the kernel of three.
    return b_.op("conv", {{"x", x},
                          {"weight", weight(prefix + ".weight", {out, in, 3})},
                          {"bias", weight(prefix + ".bias", {out, 1}, {out})},
                          {"strides", ints({stride})},
                          {"pad_type", "custom"},
                          {"pad", ints({1, 1})},
                          {"dilations", ints({1})},
                          {"groups", 1}});
  }

 private:
  WhisperModelFile& file_;
  ModelBuilder& b_;
};

}  // namespace

void writeEncoderFolder(const std::string& modelPath, const std::filesystem::path& folder) {
  WhisperModelFile file(modelPath);
  const WhisperHparams& h = file.hparams();
  const int64_t mels = h.mels, frames = h.audioCtx, width = h.audioState, heads = h.audioHeads;
  if (mels < 1 || frames < 1 || width < 1 || heads < 1 || width % heads != 0 || h.audioLayers < 0) {
    throw std::runtime_error(modelPath + " has impossible encoder dimensions");
  }
  const int64_t headWidth = width / heads;

  ModelBuilder b;
  EncoderGraph g(file, b);
  const Var mel = b.input("logmel_data", DataType::Float32, {1, mels, 2 * frames});
  Var x = g.gelu(g.conv(mel, "encoder.conv1", width, mels, 1));
  x = g.gelu(g.conv(x, "encoder.conv2", width, width, 2));
  x = b.op("transpose", {{"x", x}, {"perm", ints({0, 2, 1})}});
  x = b.op("add", {{"x", x}, {"y", g.weight("encoder.positional_embedding", {frames, width})}});

  auto splitHeads = [&](const Var& v) {
    const Var r = b.op("reshape", {{"x", v}, {"shape", ints({1, frames, heads, headWidth})}});
    return b.op("transpose", {{"x", r}, {"perm", ints({0, 2, 1, 3})}});
  };
  for (int32_t layer = 0; layer < h.audioLayers; ++layer) {
    const std::string p = "encoder.blocks." + std::to_string(layer);
    const Var a = g.norm(x, p + ".attn_ln", width);
    const Var q = splitHeads(g.linear(a, p + ".attn.query", width, width));
    const Var k = splitHeads(g.linear(a, p + ".attn.key", width, width, /*bias=*/false));
    const Var v = splitHeads(g.linear(a, p + ".attn.value", width, width));
    const Var attended = b.op("scaled_dot_product_attention", {{"query", q}, {"key", k}, {"value", v}});
    const Var merged = b.op(
        "reshape", {{"x", b.op("transpose", {{"x", attended}, {"perm", ints({0, 2, 1, 3})}})}, {"shape", ints({1, frames, width})}});
    x = b.op("add", {{"x", x}, {"y", g.linear(merged, p + ".attn.out", width, width)}});

    const Var m = g.norm(x, p + ".mlp_ln", width);
    const Var hidden = g.gelu(g.linear(m, p + ".mlp.0", 4 * width, width));
    x = b.op("add", {{"x", x}, {"y", g.linear(hidden, p + ".mlp.2", width, 4 * width)}});
  }
  b.output("output", g.norm(x, "encoder.ln_post", width, OutSpec{.dtype = "fp32", .shape = std::vector<int64_t>{1, frames, width}, .name = "output"}));
  b.write(folder);
}

}  // namespace pelk
