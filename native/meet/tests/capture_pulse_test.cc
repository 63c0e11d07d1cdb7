// Both sides captured through a private PulseAudio daemon: what plays on the output lands in
// them.wav, what the microphone hears lands in me.wav, sample for sample up to a delay.
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <thread>

#include "meet/device_queries.h"
#include "meet/mic.h"
#include "meet/tap.h"
#include "meet/tests/recorder_test_support.h"
#include "meet/track.h"
#include "platform/audio/audio_system_pulse.h"
#include "platform/audio/testing/pulse_daemon.h"
#include "platform/audio/testing/sound_servers.h"

namespace orvik::meet {
namespace {
namespace capture_pulse_test {

using platform::audio::testing::PulseDaemon;
using platform::audio::testing::SoundServer;
using testing::TempDir;

// Voiced sound with a gliding pitch and syllable-rate loudness, never silent.
std::vector<float> speechLike(double rate, double seconds, double f0) {
  std::vector<float> s(static_cast<size_t>(rate * seconds));
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = i / rate;
    double pitch = f0 * (1 + 0.2 * std::sin(2 * M_PI * 0.7 * t));
    phase += 2 * M_PI * pitch / rate;
    double v = 0;
    for (int h = 1; h <= 12; ++h) v += std::sin(h * phase) / h;
    s[i] = static_cast<float>(0.25 * (0.6 + 0.4 * std::sin(2 * M_PI * 4 * t)) * v / 2.0);
  }
  return s;
}

std::vector<float> readWav(const std::filesystem::path& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return {};
  std::vector<float> s(static_cast<size_t>(info.frames));
  sf_readf_float(f, s.data(), info.frames);
  sf_close(f);
  return s;
}

// Best normalized correlation of `ref` inside `rec` near where the sound starts.
double bestCorrelation(const std::vector<float>& rec, const std::vector<float>& ref, size_t* at) {
  size_t onset = 0;
  while (onset < rec.size() && std::fabs(rec[onset]) < 0.01f) ++onset;
  double best = 0;
  for (long lag = static_cast<long>(onset) - 400; lag <= static_cast<long>(onset) + 400; ++lag) {
    if (lag < 0 || lag + ref.size() > rec.size()) continue;
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
      xy += rec[lag + i] * ref[i];
      xx += rec[lag + i] * rec[lag + i];
      yy += ref[i] * ref[i];
    }
    double c = xy / std::sqrt(xx * yy + 1e-12);
    if (c > best) best = c, *at = static_cast<size_t>(lag);
  }
  return best;
}

// Stretches of near silence (below -60 dB, 2 ms or longer) between the first and the last sound:
// the call has none, so each is one a sound server handed the stream for periods it missed.
struct Stretch {
  size_t from, to;
};
std::vector<Stretch> silences(const std::vector<float>& s) {
  size_t first = 0, last = s.size();
  while (first < s.size() && std::fabs(s[first]) < 0.01f) ++first;
  while (last > first && std::fabs(s[last - 1]) < 0.01f) --last;
  std::vector<Stretch> out;
  for (size_t i = first; i < last;) {
    size_t j = i;
    while (j < last && std::fabs(s[j]) < 1e-3f) ++j;
    if (j - i >= 32) out.push_back({i, j});
    i = std::max(j, i + 1);
  }
  return out;
}

// Where rec[from, to) lies in `ref`, as the offset of rec's indices from ref's, best correlated
// within [lo, hi]; with that correlation.
std::pair<long, double> placeIn(const std::vector<float>& rec, size_t from, size_t to, const std::vector<float>& ref,
                                long lo, long hi) {
  std::pair<long, double> best{lo, 0.0};
  for (long lag = lo; lag <= hi; ++lag) {
    long start = static_cast<long>(from) - lag;
    if (start < 0 || start >= static_cast<long>(ref.size())) continue;
    size_t n = std::min(to - from, ref.size() - static_cast<size_t>(start));
    if (n < (to - from) / 2) continue;
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = 0; i < n; ++i) {
      double x = rec[from + i], y = ref[static_cast<size_t>(start) + i];
      xy += x * y, xx += x * x, yy += y * y;
    }
    double c = xy / std::sqrt(xx * yy + 1e-12);
    if (c > best.second) best = {lag, c};
  }
  return best;
}

// Frames between the first and the last sample above the noise floor.
size_t soundLength(const std::vector<float>& s) {
  size_t first = 0, last = s.size();
  while (first < s.size() && std::fabs(s[first]) < 0.01f) ++first;
  while (last > first && std::fabs(s[last - 1]) < 0.01f) --last;
  return last - first;
}

void waitFor(const std::function<bool()>& done, double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

class PulseCapture : public ::testing::TestWithParam<SoundServer> {
 protected:
  void SetUp() override {
    if (auto why = PulseDaemon::missing(GetParam())) GTEST_SKIP() << *why;
    PulseDaemon::Options o;
    o.server = GetParam();
    // norewinds=1: with rewinds, the test daemon's fresh null sink feeds its monitor nothing
    // for up to two seconds after a recorder connects, and a stream that joins a playing sink
    // loses its first latency's worth on the monitor. parecord sees the same: not ours.
    // The microphone hears what plays on `voice`: a source with a clock of its own, as a real
    // one has, at 16 kHz mono so that nothing is resampled on its way.
    o.modules = {"module-null-sink sink_name=speakers rate=48000 norewinds=1",
                 "module-null-sink sink_name=voice rate=16000 channels=1 norewinds=1",
                 "module-remap-source source_name=mic master=voice.monitor"};
    daemon_ = PulseDaemon::start(o);
    daemon_->pactlOk({"set-default-sink", "speakers"});
    daemon_->pactlOk({"set-default-source", "mic"});
    std::shared_ptr<platform::audio::AudioSystem> system = platform::audio::makePulseAudioSystem(daemon_->server());
    setAudioSystem(system);
  }
  void TearDown() override { setAudioSystem(nullptr); }

  TempDir dir_;
  testing::EventCapture events_;
  std::unique_ptr<PulseDaemon> daemon_;
};

std::filesystem::path writeWav(const std::filesystem::path& file, const std::vector<float>& samples, int rate = 48000) {
  SF_INFO info{0, rate, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0, 0};
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
  return file;
}

TEST_P(PulseCapture, WhatTheOutputPlaysLandsInThemWav) {
  auto file = writeWav(dir_.path() / "call.wav", speechLike(48000, 2.0, 140));
  // A call keeps its output stream open between words: keep the sink playing around the sound.
  auto quiet = writeWav(dir_.path() / "quiet.wav", std::vector<float>(48000 * 4, 0.f));
  auto them = std::make_unique<Track>("them", dir_.path(), readySpeechModel(nullptr));
  Tap tap([&](const platform::audio::BufferList& b, std::optional<double> t, CaptureClock c) {
    if (auto copied = copy(b)) them->add(std::move(*copied), t, c);
  });
  tap.build();
  // What the output played, heard by a client of the test's own: a player that underruns on a
  // busy machine leaves its hole in the output too, which the file must hold as it sounded.
  auto heard = dir_.path() / "witness.wav";
  pid_t witness = daemon_->spawn({"parecord", "--device=speakers.monitor", "--latency-msec=20", "--channels=1",
                                  "--rate=16000", "--file-format=wav", heard.string()});
  pid_t background = daemon_->spawn({"paplay", quiet.string()});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  pid_t player = daemon_->spawn({"paplay", file.string()});
  int status = 0;
  waitpid(player, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // paplay ends once the sink has rendered the sound; the monitor hands it over within its
  // latency. Record half a second past that point on the track's own count.
  double atEnd = them->level().second;
  waitFor([&] { return them->level().second >= atEnd + 0.5; }, 3.0);
  tap.stop();
  kill(witness, SIGINT);
  waitpid(witness, nullptr, 0);
  platform::audio::testing::stopProcess(background);
  them->finish();

  auto rec = readWav(dir_.path() / "them.wav");
  EXPECT_NEAR(soundLength(rec) / 16000.0, 2.0, 0.05);
  float peak = 0;
  for (float v : rec) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.15f);
  EXPECT_LT(peak, 0.3f);
  // The call as the output played it: from its first sound, as long as the call.
  auto played = readWav(heard);
  size_t from = 0;
  while (from < played.size() && std::fabs(played[from]) < 0.01f) ++from;
  ASSERT_GE(played.size(), from + 32000) << "the witness did not hear the whole call";
  played = std::vector<float>(played.begin() + static_cast<std::ptrdiff_t>(from),
                              played.begin() + static_cast<std::ptrdiff_t>(from + 32000));
  // Piece by piece between the silences the server handed the stream: each is the call as the
  // output played it, nothing lost and nothing twice. On PipeWire a stream's own missed period
  // comes as a period of silence with nothing of the call lost, which delays what follows by as
  // much; a recorder beside it may miss that period differently, or not at all. A piece may come
  // later than the one before by the silence between them there, and no more (2 ms for the
  // filter's edges, against the 20 ms of a fragment lost or doubled); PulseAudio has no such delay.
  auto stretches = silences(rec);
  std::string where;
  for (const Stretch& q : stretches) where += " " + std::to_string(q.from) + "+" + std::to_string(q.to - q.from);
  size_t begin = 0;
  while (begin < rec.size() && std::fabs(rec[begin]) < 0.01f) ++begin;
  const size_t onset = begin, end = begin + soundLength(rec);
  std::optional<long> lag;
  long between = 0;                // silence since the last piece placed
  constexpr size_t kPiece = 4000;  // a quarter second: shorter ones are not told apart reliably
  constexpr long kEdges = 32;
  const bool delays = GetParam() == SoundServer::pipewire;
  for (size_t k = 0; k <= stretches.size(); ++k) {
    const size_t to = k < stretches.size() ? stretches[k].from : end;
    if (to > begin && to - begin >= kPiece) {
      // The first piece lies near the sound's start, as far into it as the silences before it.
      const long base = lag.value_or(static_cast<long>(onset)), spread = lag ? kEdges : 400;
      const long lo = base - spread, hi = base + spread + (delays ? between : 0);
      auto [at, correlation] = placeIn(rec, begin, to, played, lo, hi);
      EXPECT_GT(correlation, 0.9) << "them.wav frames " << begin << "-" << to << " against the call, after " << between
                                  << " frames of silence; silences (at+length):" << where;
      lag = at;
      between = 0;
    }
    if (k < stretches.size()) {
      between += static_cast<long>(stretches[k].to - stretches[k].from);
      begin = stretches[k].to;
    }
  }
  EXPECT_TRUE(lag.has_value()) << "no piece of the call in them.wav; silences:" << where;
  EXPECT_NEAR(them->gaps(), 0.0, 0.05);
}

// The sink stops rendering for a while (suspended, as when the device goes away and comes
// back): the monitor delivers nothing then, and the hole shows as silence of its length.
TEST_P(PulseCapture, AnOutputDropoutShowsAsAGapOfItsLength) {
  // Stalls, PipeWire's kind of dropout, are the frozen-server tests'.
  if (GetParam() == SoundServer::pipewire)
    GTEST_SKIP() << "PipeWire keeps a suspended sink rendering while it is recorded: no dropout to make this way";
  // Long enough to play on around the dropout however slowly pactl runs on a busy machine: a
  // sound that ended before the suspend would add its trailing silence to the hole's. The
  // player is stopped once the recording has what it needs.
  auto tone = writeWav(dir_.path() / "tone.wav", speechLike(48000, 20.0, 200));
  auto them = std::make_unique<Track>("them", dir_.path(), readySpeechModel(nullptr));
  Tap tap([&](const platform::audio::BufferList& b, std::optional<double> t, CaptureClock c) {
    if (auto copied = copy(b)) them->add(std::move(*copied), t, c);
  });
  tap.build();
  pid_t player = daemon_->spawn({"paplay", tone.string()});
  waitFor([&] { return them->level().first > 0.05f; }, 3.0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // pactl itself takes a while on a loaded machine: the dropout lasts at least from the end of
  // the suspend call to the start of the resume call, and at most from start to end.
  using SteadyClock = std::chrono::steady_clock;
  auto seconds = [](SteadyClock::duration d) { return std::chrono::duration<double>(d).count(); };
  auto suspendStart = SteadyClock::now();
  daemon_->pactlOk({"suspend-sink", "speakers", "1"});
  auto suspended = SteadyClock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  auto resumeStart = SteadyClock::now();
  daemon_->pactlOk({"suspend-sink", "speakers", "0"});
  auto resumed = SteadyClock::now();
  double resumedAt = them->level().second;
  float after = 0;  // the sound is heard again after the dropout
  waitFor([&] {
    auto [peak, secs] = them->level();
    after = std::max(after, peak);
    return secs >= resumedAt + 1.5;
  }, 4.0);
  tap.stop();
  platform::audio::testing::stopProcess(player);
  them->finish();

  EXPECT_GE(them->gaps(), seconds(resumeStart - suspended) - 0.15);
  EXPECT_LE(them->gaps(), seconds(resumed - suspendStart) + 0.15);
  EXPECT_GT(after, 0.05f);
  // The silence sits inside the sound, as one run.
  auto rec = readWav(dir_.path() / "them.wav");
  size_t run = 0, longest = 0;
  for (float v : rec) longest = std::max(longest, run = (v == 0.f ? run + 1 : 0));
  EXPECT_NEAR(longest / 16000.0, them->gaps(), 0.1);
}

TEST_P(PulseCapture, WhatTheMicrophoneHearsLandsInMeWav) {
  auto me = std::make_unique<Track>("me", dir_.path(), readySpeechModel(nullptr));
  Mic mic([&](const platform::audio::BufferList& b, std::optional<double> t, CaptureClock c) {
    if (auto copied = copy(b)) me->add(std::move(*copied), t, c);
  });
  EXPECT_FALSE(mic.start(std::nullopt));
  auto ref = speechLike(16000, 1.5, 190);
  std::vector<float> feed(8000, 0.f);  // half a second of quiet first
  feed.insert(feed.end(), ref.begin(), ref.end());
  feed.insert(feed.end(), 8000, 0.f);
  // Played into the sink the microphone hears: the server takes it at the sink's pace, however
  // late the player runs on a busy machine. (A microphone fed by the test straight from a pipe
  // would hand over sound before it could have been heard, whenever the test wrote ahead.)
  pid_t player = daemon_->spawn({"paplay", "--device=voice", writeWav(dir_.path() / "voice.wav", feed, 16000).string()});
  int status = 0;
  waitpid(player, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  double atEnd = me->level().second;
  waitFor([&] { return me->level().second >= atEnd + 0.5; }, 3.0);
  mic.stop();
  me->finish();

  auto rec = readWav(dir_.path() / "me.wav");
  EXPECT_NEAR(soundLength(rec) / 16000.0, 1.5, 0.05) << "gaps " << me->gaps();
  size_t at = 0;
  EXPECT_GT(bestCorrelation(rec, ref, &at), 0.95);
}

INSTANTIATE_TEST_SUITE_P(, PulseCapture, platform::audio::testing::soundServers(),
                         platform::audio::testing::SoundServerName());

}  // namespace capture_pulse_test
}  // namespace
}  // namespace orvik::meet
