// Speaker assignment against a database of 1000 known speakers, and the diarization error rate
// over one hour at 10 ms frames with 10 labels per side.
// Run: sonveil_diarization_online_bench [assignments]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "sonveil/diarization/online/diarization_der.h"
#include "sonveil/diarization/online/speaker_manager.h"
#include "sonveil/runtime/app_logger.h"

using namespace sonveil;

namespace {

std::vector<float> randomEmbedding(std::mt19937& rng) {
  std::normal_distribution<float> dist(0.0f, 1.0f);
  std::vector<float> v(SpeakerManager::embeddingSize);
  for (float& x : v) x = dist(rng);
  return v;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int assignments = argc > 1 ? std::atoi(argv[1]) : 2000;
  AppLogger::setMinimumLevel(AppLogger::Level::error);  // one info line per created speaker otherwise
  std::mt19937 rng(7);

  SpeakerManager database(0.84f, 0.56f, 1.0f, 2.0f);
  std::vector<Speaker> known;
  for (int i = 1; i <= 1000; ++i) known.emplace_back(std::to_string(i), std::nullopt, randomEmbedding(rng), 10.0f);
  database.initializeKnownSpeakers(known, SpeakerInitializationMode::skip, true);
  std::vector<std::vector<float>> queries;
  for (int i = 0; i < assignments; ++i) {
    // Half near a known voice, half new voices.
    std::vector<float> q = i % 2 == 0 ? known[static_cast<std::size_t>(i) % known.size()].currentEmbedding
                                      : randomEmbedding(rng);
    for (float& x : q) x += 0.01f * std::normal_distribution<float>(0.0f, 1.0f)(rng);
    queries.push_back(std::move(q));
  }
  auto start = std::chrono::steady_clock::now();
  for (const auto& q : queries) database.assignSpeaker(q, 2.0f);
  double seconds = secondsSince(start);
  std::printf("assignSpeaker against %zu+ speakers: %.1f us per call\n", known.size(), seconds / assignments * 1e6);

  // One hour, 10 labels per side, turns of 1 to 10 s.
  std::vector<DERSpeakerSegment> ref, hyp;
  std::uniform_real_distribution<double> turn(1.0, 10.0);
  for (double t = 0; t < 3600;) {
    const double length = turn(rng);
    const int speaker = static_cast<int>(rng() % 10);
    // Built with append: GCC 12 warns falsely on "literal" + std::string here.
    std::string refLabel = "R", hypLabel = "H";
    refLabel.append(std::to_string(speaker));
    hypLabel.append(std::to_string((speaker + 3) % 10));
    ref.push_back({refLabel, t, t + length});
    hyp.push_back({hypLabel, t + 0.3, t + length + 0.2});
    t += length;
  }
  start = std::chrono::steady_clock::now();
  const DERResult result = DiarizationDER::compute(ref, hyp, 0.01, 0.25);
  seconds = secondsSince(start);
  std::printf("DER over one hour at 10 ms (%zu + %zu segments): %.1f ms (der %.4f)\n", ref.size(), hyp.size(),
              seconds * 1e3, result.der);
  return 0;
}
