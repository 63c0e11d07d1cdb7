#include "sonveil/vad/testing/energy_vad_model.h"

#include <random>
#include <vector>

#include "platform/coreml/testing/model_builder.h"

namespace sonveil::testing {

using coreml::DataType;
using coreml::testing::ints;
using coreml::testing::ModelBuilder;
using coreml::testing::tuple;
using coreml::testing::Var;

std::filesystem::path writeEnergyVadModel(const std::filesystem::path& folder,
                                          const EnergyVadModelOptions& options) {
  ModelBuilder b;
  const Var audio = b.input("audio_input", DataType::Float32, {1, 4160});
  const Var hidden = b.input("hidden_state", DataType::Float32, {1, 128});
  b.input("cell_state", DataType::Float32, {1, 128});

  const Var chunk =
      b.op("slice_by_size", {{"x", audio}, {"begin", ints({0, 64})}, {"size", ints({1, 4096})}});
  const Var squares = b.op("mul", {{"x", chunk}, {"y", chunk}});
  const Var energy =
      b.op("reduce_mean", {{"x", squares}, {"axes", ints({-1})}, {"keep_dims", true}});
  const Var shifted = b.op("add", {{"x", energy}, {"y", b.constant("offset", {-options.offset}, {1})}});
  const Var scaled = b.op("mul", {{"x", shifted}, {"y", b.constant("scale", {options.scale}, {1})}});
  const Var probability = b.op("sigmoid", {{"x", scaled}});
  const Var nextHidden = b.op("add", {{"x", hidden}, {"y", b.constant("one", {1.0f}, {1})}});
  const Var nextCell =
      b.op("slice_by_size", {{"x", audio}, {"begin", ints({0, 0})}, {"size", ints({1, 128})}});

  if (!options.probabilityOutput.empty()) b.output(options.probabilityOutput, probability);
  if (!options.hiddenOutput.empty()) b.output(options.hiddenOutput, nextHidden);
  if (!options.cellOutput.empty()) b.output(options.cellOutput, nextCell);
  b.write(folder);
  return folder;
}

namespace {

std::vector<float> randomWeights(std::size_t count, float scale, std::mt19937& rng) {
  std::uniform_real_distribution<float> dist(-scale, scale);
  std::vector<float> out(count);
  for (float& v : out) v = dist(rng);
  return out;
}

}  // namespace

std::filesystem::path writeFullSizeVadModel(const std::filesystem::path& folder) {
  std::mt19937 rng(7);
  ModelBuilder b;
  const Var audio = b.input("audio_input", DataType::Float32, {1, 4160});
  const Var hidden = b.input("hidden_state", DataType::Float32, {1, 128});
  const Var cell = b.input("cell_state", DataType::Float32, {1, 128});

  // STFT as a strided convolution: 258 real/imaginary filters of 256 taps, hop 128.
  const Var signal = b.op("expand_dims", {{"x", audio}, {"axes", ints({1})}});  // [1, 1, 4160]
  const Var stft = b.op("conv", {{"x", signal},
                                 {"weight", b.constant("stft", randomWeights(258 * 256, 0.05f, rng),
                                                       {258, 1, 256})},
                                 {"strides", ints({128})},
                                 {"pad_type", "valid"},
                                 {"dilations", ints({1})},
                                 {"groups", 1}});
  const Var magnitude = b.op("abs", {{"x", stft}});

  // Four convolutions: 258 → 128 → 64 → 64 → 128 channels, kernel 3.
  struct Layer {
    int in, out, stride;
  };
  const Layer layers[] = {{258, 128, 1}, {128, 64, 2}, {64, 64, 2}, {64, 128, 1}};
  Var x = magnitude;
  int index = 0;
  for (const Layer& layer : layers) {
    const std::string name = "conv" + std::to_string(index++);
    x = b.op("conv",
             {{"x", x},
              {"weight", b.constant(name + "_w",
                                    randomWeights(static_cast<std::size_t>(layer.out * layer.in * 3),
                                                  0.05f, rng),
                                    {layer.out, layer.in, 3})},
              {"bias", b.constant(name + "_b", randomWeights(static_cast<std::size_t>(layer.out),
                                                             0.05f, rng),
                                  {layer.out})},
              {"strides", ints({layer.stride})},
              {"pad_type", "same"},
              {"dilations", ints({1})},
              {"groups", 1}});
    x = b.op("relu", {{"x", x}});
  }
  // Pool over time, then one LSTM step from the carried state.
  const Var pooled = b.op("reduce_mean", {{"x", x}, {"axes", ints({-1})}, {"keep_dims", false}});
  const Var step = b.op("expand_dims", {{"x", pooled}, {"axes", ints({0})}});  // [1, 1, 128]
  const auto lstm = b.ops(
      "lstm",
      {{"x", step},
       {"weight_ih", b.constant("wih", randomWeights(512 * 128, 0.05f, rng), {512, 128})},
       {"weight_hh", b.constant("whh", randomWeights(512 * 128, 0.05f, rng), {512, 128})},
       {"bias", b.constant("bias", randomWeights(512, 0.05f, rng), {512})},
       {"direction", "forward"},
       {"output_sequence", false},
       {"initial_h", hidden},
       {"initial_c", cell}},
      3);
  const Var head = b.op("linear", {{"x", b.op("relu", {{"x", lstm[1]}})},
                                   {"weight", b.constant("head_w", randomWeights(128, 0.1f, rng),
                                                         {1, 128})},
                                   {"bias", b.constant("head_b", {0.0f}, {1})}});
  b.output("vad_output", b.op("sigmoid", {{"x", head}}));
  b.output("new_hidden_state", lstm[1]);
  b.output("new_cell_state", lstm[2]);
  b.write(folder);
  return folder;
}

}  // namespace sonveil::testing
