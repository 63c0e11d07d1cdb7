#include "sonveil/tts/kokoro/mandarin/testing/g2pw_fixture.h"

#include <fstream>
#include <stdexcept>

#include "platform/coreml/testing/model_builder.h"

namespace sonveil::testing {

void writeG2pwModel(const std::filesystem::path& folder, const G2pwModelSpec& spec) {
  coreml::testing::ModelBuilder b;
  const coreml::testing::Shape tokens = {1, spec.maxLength};
  b.input("input_ids", coreml::DataType::Int32, tokens);
  b.input("attention_mask", coreml::DataType::Int32, tokens);
  b.input("token_type_ids", coreml::DataType::Int32, tokens);
  auto target = b.input("target_position", coreml::DataType::Int32, {1});
  std::vector<float> table(static_cast<std::size_t>(spec.maxLength * spec.labelCount), 0.0f);
  for (const auto& [position, label] : spec.favoured) {
    table.at(static_cast<std::size_t>(position * spec.labelCount + label)) = 1.0f;
  }
  auto scores = b.constant("scores_by_position", table, {spec.maxLength, spec.labelCount});
  b.output(spec.outputName, b.op("gather", {{"x", scores}, {"indices", target}, {"axis", 0}}));
  b.write(folder);
}

std::filesystem::path writeBertVocab(const std::filesystem::path& file, const std::vector<std::string>& tokens) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << "[PAD]\n[UNK]\n[CLS]\n[SEP]\n";
  for (const auto& t : tokens) out << t << '\n';
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return file;
}

}  // namespace sonveil::testing
