#include "sonveil/tts/pocket/pocket_tts_model_names.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "sonveil/hub/model_names.h"

namespace sonveil {
namespace {
namespace pocket_tts_model_names_test {

using Files = std::set<std::string>;

Files plus(Files base, std::initializer_list<std::string> more) {
  base.insert(more.begin(), more.end());
  return base;
}

TEST(PocketTtsModelNamesTest, PocketTtsSetsPerPrecisionAndPlacement) {
  namespace P = ModelNames::PocketTTS;
  const Files gpuCommon{"cond_prefill.mlmodelc", "flow_decoder_fused.mlmodelc", "mimi_decoder.mlmodelc",
                        "constants_bin"};
  const Files ane{"cond_prefill_ane.mlmodelc", "flowlm_step_ane.mlmodelc", "flow_decoder_fused.mlmodelc",
                  "mimi_decoder.mlmodelc", "constants_bin"};
  const Files aneState{"pocket_state.mlmodelc", "mimi_decoder.mlmodelc", "constants_bin"};
  struct Row {
    PocketTtsPrecision precision;
    PocketTtsModelPlacement placement;
    Files expected;
  };
  for (const Row& row : std::vector<Row>{
           {PocketTtsPrecision::fp16, PocketTtsModelPlacement::gpu, plus(gpuCommon, {"flowlm_step.mlmodelc"})},
           {PocketTtsPrecision::int8, PocketTtsModelPlacement::gpu, plus(gpuCommon, {"flowlm_stepv2.mlmodelc"})},
           {PocketTtsPrecision::fp16, PocketTtsModelPlacement::ane, ane},
           {PocketTtsPrecision::int8, PocketTtsModelPlacement::ane, ane},
           {PocketTtsPrecision::fp16, PocketTtsModelPlacement::aneState, aneState},
           {PocketTtsPrecision::int8, PocketTtsModelPlacement::aneState, aneState},
       }) {
    EXPECT_EQ(P::requiredModels(row.precision, row.placement), row.expected)
        << static_cast<int>(row.precision) << "/" << static_cast<int>(row.placement);
  }
  EXPECT_EQ(P::requiredModels(PocketTtsPrecision::int8), plus(gpuCommon, {"flowlm_stepv2.mlmodelc"}));
  EXPECT_EQ(P::requiredModels(), plus(gpuCommon, {"flowlm_step.mlmodelc"}));
}

// The hub's catalogue row asks for the same set the engine names for fp16 on the GPU.
TEST(PocketTtsModelNamesTest, CatalogueRowIsTheFp16GpuSet) {
  EXPECT_EQ(ModelNames::getRequiredModelNames(Repo::pocketTts),
            ModelNames::PocketTTS::requiredModels(PocketTtsPrecision::fp16, PocketTtsModelPlacement::gpu));
}

}  // namespace pocket_tts_model_names_test
}  // namespace
}  // namespace sonveil
