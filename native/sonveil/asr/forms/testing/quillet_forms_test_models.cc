#include "sonveil/asr/forms/testing/quillet_forms_test_models.h"

#include "platform/coreml/testing/model_builder.h"

namespace sonveil::testing {

using coreml::DataType;
using coreml::testing::ints;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::Var;

void writeQuilletFormsModel(const std::filesystem::path& bundle, bool package) {
  ModelBuilder b;
  b.input("context_ids", DataType::Int32, {1, 224});
  const Var options = b.input("option_ids", DataType::Int32, {1, 32, 96});
  const Var mask = b.input("option_mask", DataType::Int32, {1, 32});
  const auto toFloat = [&](const Var& x) {
    return b.op("cast", {{"x", x}, {"dtype", "fp32"}}, OutSpec{.dtype = "fp32"});
  };
  const Var sums = b.op("reduce_sum", {{"x", toFloat(options)}, {"axes", ints({2})}, {"keep_dims", false}});
  const Var logits = b.op("mul", {{"x", sums}, {"y", b.constant("scale", {0.001f}, {1})}},
                          OutSpec{.shape = coreml::testing::Shape{1, 32}});
  const Var softmax = b.op("softmax", {{"x", logits}, {"axis", -1}});
  const Var probabilities = b.op("mul", {{"x", softmax}, {"y", toFloat(mask)}},
                                 OutSpec{.shape = coreml::testing::Shape{1, 32}});
  b.output("logits", logits);
  b.output("probabilities", probabilities);
  if (package) {
    b.writePackage(bundle);
  } else {
    b.write(bundle);
  }
}

}  // namespace sonveil::testing
