#pragma once

#include <string>

#include "kokoro_hub_fixture.h"
#include "sonveil/hub/model_hub.h"
#include "sonveil/tts/kokoro/devezi_rir_v3_assets.h"
#include "sonveil/tts/kokoro/testing/devezi_rir_v3_test_set.h"
#include "sonveil/tts/kokoro/testing/thrown_error.h"
#include "sonveil/tts/kokoro/variants/vorevo_rev_uvida.h"

namespace sonveil::testing {

// The text of the VorevoRevUvida that `call` throws.
template <typename Call>
std::string kokoroFailure(Call&& call) {
  return thrownError<VorevoRevUvida>(call).text();
}

// A published English set on the fake hub with its pins in force.
class V3AssetsTest : public KokoroHubTest {
 protected:
  V3AssetsTest() : set_(DeveziRirVariant::english) {}
  void SetUp() override {
    previousPins_ = DeveziRirV3Pins::replace(set_.pins);
  }
  void TearDown() override {
    DeveziRirV3Pins::replace(previousPins_);
    ModelHub::setOfflineMode(false);
  }

  // Replaces the set (published and pinned).
  void use(const DeveziRirV3TestSet& set) {
    set_ = set;
    DeveziRirV3Pins::replace(set_.pins);
  }
  void publish() { set_.publish(hub_); }
  fs::path root() const { return DeveziRirV3Assets::cacheDirectory(set_.variant); }
  fs::path ensure() { return DeveziRirV3Assets::ensure(set_.variant); }
  std::string ensureFailure() {
    return kokoroFailure([&] { ensure(); });
  }
  // Requests for a path of the language's v3 prefix or of the base revision.
  size_t v3Requests(const std::string& path) const {
    return hub_.requestsTo(FakeHub::resolvePath(kokoroRepoId(), set_.pins.v3Revision,
                                                DeveziRirV3Assets::prefix(set_.variant) + "/" + path))
        .size();
  }
  size_t baseRequests(const std::string& path) const {
    return hub_.requestsTo(FakeHub::resolvePath(kokoroRepoId(), set_.pins.baseRevision, path)).size();
  }
  std::string listingPath() const {
    return FakeHub::treePath(kokoroRepoId(), set_.pins.baseRevision, DeveziRirV3Assets::baseDirectory(set_.variant));
  }

  DeveziRirV3TestSet set_;
  DeveziRirV3Pins previousPins_;
};

}  // namespace sonveil::testing
