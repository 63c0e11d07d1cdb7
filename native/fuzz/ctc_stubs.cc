// The vocabulary reader also fetches the recognition models and their tokenizer for a caller
// that asks; no harness does, so those stay out of the fuzz build.
#include <cstdlib>
#include <memory>

#include "sonveil/asr/ctc/ctc_models.h"
#include "sonveil/asr/vocabulary/ctc_tokenizer.h"

namespace sonveil {

std::filesystem::path CtcModels::download(std::optional<std::filesystem::path>, CtcModelVariant, bool,
                                          const platform::CancellationToken&) {
  std::abort();
}
CtcModels CtcModels::load(const std::filesystem::path&, CtcModelVariant, const platform::CancellationToken&) {
  std::abort();
}
std::filesystem::path CtcModels::defaultCacheDirectory(CtcModelVariant) { std::abort(); }
std::shared_ptr<const CtcTokenizer> CtcTokenizer::load(const std::filesystem::path&) { std::abort(); }
std::vector<int64_t> CtcTokenizer::encode(const std::string&) const { std::abort(); }

}  // namespace sonveil
