#include "platform/audio/stream_timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace platform::audio {
namespace {
namespace stream_timeline_test {

using TimePoint = StreamTimeline::TimePoint;
using Piece = StreamTimeline::Piece;

constexpr double kUnknowable = 1e9;

TimePoint at(double seconds) {
  return TimePoint{} + std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(seconds));
}
double since0(TimePoint t) { return std::chrono::duration<double>(t - TimePoint{}).count(); }

// One fragment as a capture stream hands it over: it arrives at `arrival` with `backlog` frames
// known to have been captured after it; beside it the truth: when its first frame was captured,
// and how close to that the arrivals allow to place it (some give nothing away).
struct Fragment {
  double arrival;
  uint32_t frames;
  size_t backlog = 0;
  double captured = 0;
  double tolerance = StreamTimeline::kSlack;  // seconds; infinite when unknowable
  double heldUpFrom = 1e18;  // the reader, due to run then, was held up until its arrival
  // Before it: the reader asked the server what it had written (at `at`), or got its answer
  // (made at `said`, read at `at`).
  struct Note {
    bool ask;
    double at, said = 0, written = 0;
  };
  std::vector<Note> notes = {};
  double keptWaiting = 0;  // seconds the reader was ready to run but kept from a processor before it
};

// Where each fragment's frames went: one entry per piece, with the fragment it belongs to.
struct Placed {
  size_t fragment;
  uint32_t offset;  // first frame of the piece within its fragment
  Piece piece;
  double decidedAt;
};

// Feeds the fragments in order and asks the timeline again whenever it said it would decide,
// as the capture's timer does.
std::vector<Placed> run(const std::vector<Fragment>& fragments, double rate, double queueLimit = 0) {
  StreamTimeline timeline(rate, at(0));
  timeline.limitQueue(queueLimit);
  std::vector<Placed> out;
  size_t fragment = 0;
  uint32_t offset = 0;
  auto take = [&](TimePoint now) {
    for (const Piece& p : timeline.place(now)) {
      out.push_back({fragment, offset, p, since0(now)});
      offset += p.frames;
      if (offset == fragments[fragment].frames) ++fragment, offset = 0;
    }
  };
  for (const auto& f : fragments) {
    // The decisions run on the reader's thread: while that is held up, so are they.
    auto decide = [&](double upTo) {
      while (auto due = timeline.due()) {
        if (*due > at(upTo)) break;
        take(since0(*due) < f.heldUpFrom ? *due : at(upTo));
      }
    };
    for (const auto& n : f.notes) {
      decide(n.at);
      if (n.ask) {
        timeline.asked(at(n.at));
      } else {
        timeline.written(at(n.said), at(n.at), n.written);
        take(at(n.at));
      }
    }
    decide(f.arrival);
    timeline.arrive(at(f.arrival), f.frames, f.backlog, f.keptWaiting);
    take(at(f.arrival));
  }
  while (auto due = timeline.due()) take(*due);
  return out;
}

// What must hold of any placement, whatever the arrivals: every frame decided once and in
// order; placed frames never overlap, so no captured frame is written twice; none is placed
// after it arrived (a side never runs ahead of the wall clock); none waits long for its
// decision. Knowable fragments lie within the slack of their capture time.
void expectSound(const std::vector<Fragment>& fragments, const std::vector<Placed>& placed, double rate,
                 const std::string& what) {
  const double slack = StreamTimeline::kSlack * rate;
  size_t total = 0, covered = 0;
  for (const auto& f : fragments) total += f.frames;
  double end = -1e18;
  int misplaced = 0;
  for (const auto& p : placed) {
    covered += p.piece.frames;
    const Fragment& f = fragments[p.fragment];
    // (A catch-up holds back as much as it lasts: what it brings last may be fresh audio.)
    ASSERT_LE(p.decidedAt - f.arrival, 5.0) << what << ": fragment " << p.fragment << " held too long";
    if (!p.piece.position) continue;
    double pos = *p.piece.position;
    ASSERT_GE(pos, end) << what << ": fragment " << p.fragment << " overlaps what was placed before it";
    end = pos + p.piece.frames;
    ASSERT_LE(end, f.arrival * rate + slack) << what << ": fragment " << p.fragment << " placed after it arrived";
    double truth = f.captured * rate + p.offset;
    if (std::fabs(pos - truth) > f.tolerance * rate + 1 && misplaced++ < 3)
      ADD_FAILURE() << what << ": fragment " << p.fragment << " (+" << p.offset << ") at " << pos / rate
                    << " s, captured at " << truth / rate << " s";
  }
  EXPECT_EQ(covered, total) << what;
  EXPECT_EQ(misplaced, 0) << what;
}

// A capture stream as the servers deliver it. The device captures fragments back to back; the
// server hands each over when it is captured (with its own jitter), keeps at most `queue`
// seconds that the reader has not taken (later ones are dropped), and may stall; the reader
// takes each fragment soon after it is handed over, unless it is held up, frozen or starved.
struct World {
  double rate = 48000;
  uint32_t fragment = 960;
  double duration = 8;
  double queue = 21.8;
  double drift = 0;  // the device clock's error, parts per million
  // The server stalls from `from` to `to`: of what was captured meanwhile the first `kept`
  // share comes afterwards at `speed` times real time, the rest is lost.
  struct Stall {
    double from, to, kept = 1, speed = 100;
  };
  std::vector<Stall> stalls;
  // The server hands everything over `by` seconds late until `at`, then drops what it holds
  // and goes on with fresh audio: the capture time leaps.
  struct Leap {
    double at, by;
  };
  std::vector<Leap> leaps;
  // The first fragments come `by` seconds late, the delay shrinking steadily to nothing over
  // `over` seconds, with nothing lost (a server that starts a stream slowly on a busy machine).
  struct Settle {
    double by = 0, over = 1;
  } settle;
  // The reader is frozen (SIGSTOP) or gets `share` of the time it needs; with a `period`, it
  // runs for `share` of each period and waits, ready to run, for the rest (a CPU quota).
  struct Hold {
    double from, to, share = 0, period = 0;
  };
  std::vector<Hold> holds;
  double jitter = 0.003;    // the reader's delay after a hand-over
  double hiccups = 0;       // chance per read of a scheduling delay of up to `hiccup` seconds
  double hiccup = 0.3;
  double readCost = 0.0001;  // seconds the reader takes per fragment
  // What tells the reader what waits behind a fragment: nothing, everything (all that waits
  // counts as readable), or the server's reports of what it has written so far, asked for
  // every `timingEvery` seconds and whenever the reader is late, and answered behind what the
  // server already handed to the socket (`socket` seconds at most).
  enum class Backlog { none, readable, server } backlog = Backlog::none;
  double timingEvery = 1.5;
  // The server's reports count what it dropped for a full queue as written (PipeWire's do).
  bool countsDropped = false;
  // Judge what is knowable by the frames read and the server's reports alone (with
  // Backlog::server), not by the rules above for stalls and holds.
  bool readIndex = false;
  double socket = 0.5;
  unsigned seed = 1;

  std::vector<Fragment> fragments() const;
};

std::vector<Fragment> World::fragments() const {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  const double len = fragment / rate;
  struct Produced {
    double captured, available;
    bool knowable = true;
    bool counted = true;  // no drop between it and the wall clock's last in-step frame
    uint64_t end = 0;     // frames the server had written with it
  };
  // What the server hands over, in order.
  std::vector<Produced> produced;
  double clock = 0;  // capture time of the next fragment
  while (clock + len < duration) {
    double captured = clock;
    clock += len / (1 + drift * 1e-6);
    double lag = settle.by * std::max(0.0, 1 - captured / settle.over);
    bool dropped = false;
    for (const auto& l : leaps) {
      if (captured + len <= l.at - l.by) lag = std::max(lag, l.by);
      else if (captured < l.at) dropped = true;
    }
    if (dropped) continue;
    // Handed over late by more than the slack with nothing to show it: no arrival can tell.
    bool knowable = lag <= StreamTimeline::kSlack;
    double available = captured + len + lag + unit(rng) * 0.001;
    bool lost = false;
    double speed = 100;
    for (const auto& s : stalls) {
      if (available < s.from || available >= s.to) continue;
      double share = (available - s.from) / (s.to - s.from);
      if (share >= s.kept) lost = true;
      else available = s.to + (available - s.from) / s.speed;
      speed = s.speed;
    }
    if (lost) {
      // What the server kept is handed over before the fresh audio after the loss without a
      // pause: where one ends and the other begins is known only to about a fragment and the
      // time fresh audio can wait unannounced.
      for (auto it = produced.rbegin(); it != produced.rend() && it->captured >= captured - StreamTimeline::kFresh - 2 * len; ++it)
        it->knowable = false;
      continue;
    }
    // A stream keeps its order: what comes after a catch-up waits for it.
    if (!produced.empty()) available = std::max(available, produced.back().available + len / speed);
    produced.push_back({captured, available, knowable});
  }

  // The reader, and the server's queue between it and the server.
  std::vector<Fragment> out;
  std::deque<Produced> queued;
  // Answers to the reader's questions, each behind the fragment it follows in the socket.
  struct Answer {
    uint64_t after;  // data frames read before it
    double said, written;
  };
  std::deque<Answer> answers;
  std::vector<Fragment::Note> notes;
  double askedAt = -1e9;
  bool asking = false, toldLate = false;
  size_t next = 0;
  uint64_t written = 0, read = 0, dropped = 0;
  double t = 0, lastRead = -1e9;
  std::vector<bool> drained(holds.size());  // the reader has caught up since the hold
  double heldUpFrom = 1e18;  // when the reader, due to run, was held up
  auto heldUntil = [&](double time) {
    for (const auto& h : holds)
      if (time >= h.from && time < h.to) {
        if (h.share <= 0) return h.to;
        if (h.period > 0) {
          double phase = std::fmod(time - h.from, h.period);
          return phase < h.share * h.period ? time : std::min(h.to, time + h.period - phase);
        }
        return std::max(time, lastRead + len / h.share);
      }
    return time;
  };
  // Where the server dropped, as frames it had written by then, and whether it has since the
  // reader was last in step; and what each of its reports said it had written.
  std::vector<uint64_t> drops;
  bool droppedSinceEmpty = false;
  double inStepAt = -1e9;
  std::vector<uint64_t> reports;
  auto serve = [&](double upTo) {
    for (; next < produced.size() && produced[next].available <= upTo; ++next) {
      // A full queue drops what the server would add to it: a loss like the one above.
      if ((written - dropped - read) + fragment > queue * rate) {
        for (auto& q : queued)
          if (q.captured >= produced[next].captured - StreamTimeline::kFresh - 2 * len) q.knowable = false;
        if (drops.empty() || drops.back() != written) drops.push_back(written);
        droppedSinceEmpty = true;
        if (countsDropped) written += fragment, dropped += fragment;
        continue;
      }
      written += fragment;
      queued.push_back(produced[next]);
      queued.back().counted = !droppedSinceEmpty && (!countsDropped || produced[next].captured > inStepAt + StreamTimeline::kDecide);
      queued.back().end = written;
    }
  };
  std::vector<Produced> taken;  // beside `out`
  double keptWaiting = 0;
  // The answers nothing is read before come as soon as they are made.
  auto answer = [&](double now) {
    while (!answers.empty() && answers.front().after <= read) {
      double said = std::max(answers.front().said, now);
      notes.push_back({false, said, said, answers.front().written});
      answers.pop_front();
      asking = false;
    }
  };
  while (next < produced.size() || !queued.empty()) {
    if (queued.empty()) {
      answer(t);
      // Asleep until the server hands something over; a loaded machine may wake it late.
      t = std::max(t, produced[next].available + unit(rng) * jitter);
      // Not just before a stall or the end, though: a lone fragment that comes late and then
      // nothing is a loss as far as anyone can tell (the trickle test has that case). Nor just
      // when a stall ends: the server's fresh audio would look older than the reader's return.
      bool quiet = t < 0.5 || t > duration - 1;
      for (const auto& s : stalls) quiet = quiet || (t > s.from - 1 && t < s.from) || (t > s.to - 0.05 && t < s.to + 0.1);
      if (!quiet && unit(rng) < hiccups) {
        heldUpFrom = t;
        t += unit(rng) * hiccup;
      }
      serve(t);
      if (queued.empty()) continue;
    }
    double when = heldUntil(t);
    if (when > t) {
      heldUpFrom = std::min(heldUpFrom, t);
      for (const auto& h : holds)
        if (t >= h.from && t < h.to && h.period > 0) keptWaiting += when - t;
      // What the server hands over meanwhile queues up.
      serve(when);
      t = when;
      continue;
    }
    Produced p = queued.front();
    if (backlog == Backlog::server) {
      // Answers that came before this fragment.
      while (!answers.empty() && answers.front().after <= read && answers.front().said <= t) {
        notes.push_back({false, t, answers.front().said, answers.front().written});
        toldLate = toldLate || t - answers.front().said > StreamTimeline::kSlack;
        answers.pop_front();
        asking = false;
      }
      // Questions: every so often, and at once when the reader finds itself late.
      if (!asking && (t - askedAt >= timingEvery || t - p.available > StreamTimeline::kSlack)) {
        serve(t);
        notes.push_back({true, t});
        askedAt = t;
        asking = true;
        // A stalled server answers when it is back.
        double said = t;
        for (const auto& st : stalls)
          if (said >= st.from && said < st.to) said = st.to;
        uint64_t inSocket = std::min<uint64_t>(written - dropped - read, static_cast<uint64_t>(socket * rate));
        answers.push_back({read + inSocket, said, static_cast<double>(written)});
        reports.push_back(written);
      }
    }
    queued.pop_front();
    read += fragment;
    size_t behind = 0;
    if (backlog == Backlog::readable) behind = queued.size() * fragment;
    // A starved reader takes what it gets late, with nothing to show how late unless it is
    // told what waits behind.
    // What waits behind it may lack the part of the next fragment not handed over yet.
    double tolerance = p.knowable ? StreamTimeline::kSlack : kUnknowable;
    for (size_t i = 0; i < holds.size(); ++i) {
      if (holds[i].share > 0 && p.captured >= holds[i].from - 1 && !drained[i])
        tolerance = std::max(tolerance, behind == 0 && !toldLate ? kUnknowable : StreamTimeline::kSlack + len);
      if (t >= holds[i].to && queued.empty()) drained[i] = true;
    }
    out.push_back({t, fragment, behind, p.captured, tolerance, heldUpFrom, std::move(notes), keptWaiting});
    taken.push_back(p);
    keptWaiting = 0;
    // Back in step: what comes next follows it. (Once a server's reports counted audio it
    // dropped, where the loss ends shows only by the decision time after that.)
    if (droppedSinceEmpty && queued.empty() && t - p.available < StreamTimeline::kSlack) {
      droppedSinceEmpty = false;
      inStepAt = t;
    }
    notes.clear();
    heldUpFrom = 1e18;
    lastRead = t;
    t += readCost;
    serve(t);
  }
  if (readIndex) {
    // A fragment's capture time is known from the frames counted since the reader was last in
    // step when none were dropped since, or from the first report that covers it when none were
    // dropped between them; near a loss, or after a loss no report covers, it is not. Reports
    // that count what was dropped tell nothing once anything was: the reader cannot tell how
    // much of what they count it will never get.
    for (size_t i = 0; i < out.size(); ++i) {
      const Produced& p = taken[i];
      auto report = std::lower_bound(reports.begin(), reports.end(), p.end);
      bool reported = report != reports.end() &&
                      std::lower_bound(drops.begin(), drops.end(), countsDropped ? 0 : p.end) ==
                          std::lower_bound(drops.begin(), drops.end(), *report);
      out[i].tolerance = p.knowable && (p.counted || reported) ? StreamTimeline::kSlack : kUnknowable;
    }
  }
  return out;
}

TEST(StreamTimeline, PlainDeliveryStaysOnTheWallClockWhateverTheJitterAndFragments) {
  // Every delivery the servers were seen to make when nothing goes wrong: fragments of 7.5 ms,
  // 20 ms and 100 ms at both rates, a reader that runs late now and then (a loaded machine),
  // each fragment alone or with what waits behind it, and a device clock a little off.
  for (double rate : {16000.0, 48000.0}) {
    for (double seconds : {0.0075, 0.02, 0.1}) {
      for (auto backlog : {World::Backlog::none, World::Backlog::readable, World::Backlog::server}) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
          World w;
          w.rate = rate;
          w.fragment = static_cast<uint32_t>(std::lround(seconds * rate));
          w.backlog = backlog;
          w.seed = seed;
          w.hiccups = seed % 3 == 0 ? 0.02 : 0.002;
          w.drift = (seed % 2 ? 1 : -1) * 100.0;
          auto fragments = w.fragments();
          auto placed = run(fragments, rate);
          const std::string what = "rate " + std::to_string(rate) + ", fragment " + std::to_string(w.fragment) +
                                   ", backlog " + std::to_string(static_cast<int>(backlog)) + ", seed " +
                                   std::to_string(seed);
          expectSound(fragments, placed, rate, what);
          // Nothing is lost on the way: no frame is dropped and the placed frames leave no hole.
          double expected = 0;
          for (const auto& p : placed) {
            ASSERT_TRUE(p.piece.position) << what;
            if (&p != &placed.front()) {
              EXPECT_EQ(*p.piece.position, expected) << what;
            }
            expected = *p.piece.position + p.piece.frames;
          }
        }
      }
    }
  }
}

TEST(StreamTimeline, AStreamThatStartsLateAndCatchesUpLosesNothing) {
  // The first fragments were handed over late, the later ones on time: what the first
  // placement took for the wall clock was late, and the stream seems to run ahead of it. Less
  // than the slack is no sign of audio placed twice: every frame stays, one after another.
  for (double by : {0.03, 0.06, 0.09}) {
    for (double over : {0.3, 1.5}) {
      for (double seconds : {0.02, 0.1}) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
          World w;
          w.rate = 48000;
          w.fragment = static_cast<uint32_t>(std::lround(seconds * w.rate));
          w.duration = 4;
          w.settle = {by, over};
          w.jitter = 0.005;
          w.seed = seed;
          auto fragments = w.fragments();
          auto placed = run(fragments, w.rate);
          const std::string what = "late by " + std::to_string(by) + " s for " + std::to_string(over) +
                                   " s, fragment " + std::to_string(w.fragment) + ", seed " + std::to_string(seed);
          expectSound(fragments, placed, w.rate, what);
          for (const auto& p : placed) ASSERT_TRUE(p.piece.position) << what << ": fragment " << p.fragment << " dropped";
        }
      }
    }
  }
}

std::string describe(const World& w) {
  return "rate " + std::to_string(static_cast<int>(w.rate)) + ", fragment " + std::to_string(w.fragment) +
         ", backlog " + std::to_string(static_cast<int>(w.backlog)) + ", seed " + std::to_string(w.seed);
}

// Runs the world with each backlog a server may report and both rates and fragment sizes the
// servers were seen to use, a few seeds each.
void expectSoundIn(World w, const std::string& what) {
  for (double rate : {16000.0, 48000.0}) {
    for (double seconds : {0.0075, 0.02, 0.1}) {
      for (auto backlog : {World::Backlog::none, World::Backlog::readable, World::Backlog::server}) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
          w.rate = rate;
          w.fragment = static_cast<uint32_t>(std::lround(seconds * rate));
          w.backlog = backlog;
          w.seed = seed;
          auto fragments = w.fragments();
          expectSound(fragments, run(fragments, rate, w.queue * rate), rate, what + ", " + describe(w));
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

TEST(StreamTimeline, AStalledServerIsPlacedRightWhatEverItKept) {
  // The server stops for a while; afterwards it hands over all, part or none of what was
  // captured meanwhile (PulseAudio renders a stalled null sink's time at once; PipeWire hands
  // over a part and drops the rest), at its own pace. What it kept lies where it was captured,
  // the fresh audio after a loss at the wall clock.
  struct Case {
    double stall, kept, speed;
  };
  for (const Case& c : std::vector<Case>{{0.3, 1, 100}, {0.4, 0, 100}, {1, 0.5, 10}, {2, 1, 10}, {5.2, 0.35, 14},
                                         {5, 1, 125}, {35, 0.5, 100}, {35, 0, 100}}) {
    World w;
    w.duration = 3 + c.stall + 2;
    w.stalls = {{2, 2 + c.stall, c.kept, c.speed}};
    w.hiccups = 0.01;
    expectSoundIn(w, "stall " + std::to_string(c.stall) + " s, kept " + std::to_string(c.kept));
  }
}

TEST(StreamTimeline, AFrozenReaderGetsWhatTheServerKeptInPlaceAndTheFreshAudioAfterTheGap) {
  // The recorder itself is stopped: the server keeps what it can hold for it (about 22 s of
  // 48 kHz floats), drops the rest, and when the reader comes back hands over what it kept,
  // then the fresh audio, in one burst. Shorter freezes lose nothing.
  for (double freeze : {0.4, 5.0, 30.0, 60.0}) {
    World w;
    w.duration = 2 + freeze + 3;
    w.holds = {{2, 2 + freeze}};
    expectSoundIn(w, "frozen " + std::to_string(freeze) + " s");
  }
}

TEST(StreamTimeline, AFrozenReaderOfAServerThatKeepsLittleAndCountsTheRestIsNotFooledByItsReports) {
  // PipeWire keeps about a fragment for a reader that is stopped, drops the rest, and still
  // counts it in its reports of what it has written: after the freeze the fresh audio goes to
  // the wall clock, after the gap, not right after the last audio before it.
  for (double freeze : {0.4, 5.0, 14.0, 30.0}) {
    World w;
    w.duration = 2 + freeze + 3;
    w.holds = {{2, 2 + freeze}};
    w.queue = 0.12;
    w.countsDropped = true;
    expectSoundIn(w, "frozen " + std::to_string(freeze) + " s");
  }
}

TEST(StreamTimeline, AStarvedReaderPlacesLateAudioWhereItWasCaptured) {
  // The recorder gets a quarter or a tenth of the time it needs for a minute: the server's
  // queue fills and it drops, then the reader catches up. Told what waits behind, it places
  // the late audio in its own time; either way it never writes a frame twice or ahead of the
  // clock, and it ends on the wall clock.
  for (double share : {0.25, 0.1}) {
    World w;
    w.duration = 2 + 60 + 3;
    w.holds = {{2, 62, share}};
    expectSoundIn(w, "starved to " + std::to_string(share));
  }
}

TEST(StreamTimeline, AReaderStarvedByAProcessorQuotaPlacesWhatItReadsAtItsCaptureTime) {
  // The recorder held to a sliver of a processor: it runs in bursts, a millisecond every
  // 100 ms, reads a fragment or two each time, and gets the server's reports long after they
  // were made. The server's queue fills; PulseAudio then drops what it captures next without
  // counting it, PipeWire keeps little and counts what it drops. Wherever the frames read and
  // the reports tell a fragment's capture time, it goes there; nothing is written twice; once
  // the quota is lifted the side is back on the wall clock.
  struct Server {
    const char* name;
    double queue;
    bool countsDropped;
  };
  for (const Server& server : {Server{"a queue that drops uncounted", 5.0, false},
                               Server{"a small queue that counts what it drops", 0.12, true}}) {
    for (double rate : {16000.0, 48000.0}) {
      for (double seconds : {0.0075, 0.02, 0.05}) {
        for (double share : {0.01, 0.03}) {
          for (unsigned seed = 1; seed <= 3; ++seed) {
            World w;
            w.rate = rate;
            w.fragment = static_cast<uint32_t>(std::lround(seconds * rate));
            w.duration = 2 + 20 + 3;
            w.holds = {{2, 22, share, 0.1}};
            w.readCost = std::max(0.0005, 0.025 * seconds);
            w.queue = server.queue;
            w.countsDropped = server.countsDropped;
            w.backlog = World::Backlog::server;
            w.timingEvery = 1;
            w.readIndex = true;
            w.seed = seed;
            auto fragments = w.fragments();
            const std::string what = std::string(server.name) + ", share " + std::to_string(share) + ", " + describe(w);
            auto placed = run(fragments, rate, w.queue * rate);
            expectSound(fragments, placed, rate, what);
            if (::testing::Test::HasFailure()) return;
          }
        }
      }
    }
  }
}

TEST(StreamTimeline, ALeapInTheCaptureTimeIsFollowed) {
  // The server hands everything over late for a while (its own buffer), then drops what it
  // holds and goes on with fresh audio: the stream leaps ahead with no pause in its arrivals.
  for (double by : {0.05, 0.3, 2.0}) {
    World w;
    w.duration = 8;
    w.leaps = {{4, by}};
    expectSoundIn(w, "leap of " + std::to_string(by) + " s");
  }
}

// A source that delivers in real time for `before` seconds, then stalls for `stall` seconds.
// Of what it should have captured during the stall, the first `kept` seconds come afterwards,
// ten times faster than real time (a server catching up); the rest is lost, and the source
// goes on with fresh sound from where the wall clock is, for two more seconds. A catch-up that
// ends in a loss looks like one that had fresh audio queued behind it: its last stretch, as long
// as the catch-up took, is not placed by its capture time.
std::vector<Fragment> stalled(double before, double stall, double kept, double fragment) {
  std::vector<Fragment> out;
  double captured = 0;
  for (; captured + fragment <= before + 1e-9; captured += fragment) out.push_back({captured + fragment, 0, 0, captured});
  double arrival = before + stall;
  bool lost = kept < stall;
  double resumeAt = before + kept;
  for (; captured + fragment <= resumeAt + 1e-9; captured += fragment) {
    arrival = std::max(arrival + fragment / 10, captured + fragment);
    out.push_back({arrival, 0, 0, captured});
  }
  if (lost) {
    double burst = arrival - (before + stall);
    for (auto& f : out)
      if (f.captured > resumeAt - burst - StreamTimeline::kFresh - 2 * fragment && f.captured >= before)
        f.tolerance = kUnknowable;
  }
  if (lost) captured = arrival;
  // Two more seconds once it has caught up.
  double end = std::max(captured, arrival + (arrival - before - stall) / 9) + 2.0;
  for (; captured < end; captured += fragment) {
    // What the server still holds comes at its catch-up pace, the rest as it is captured.
    arrival = lost ? captured + fragment : std::max(arrival + fragment / 10, captured + fragment);
    out.push_back({arrival, 0, 0, captured});
  }
  return out;
}

TEST(StreamTimeline, EveryFragmentLandsAtTheTimeItWasCapturedThroughAnyStall) {
  // Stalls longer than the slack, audio the server kept from none to all of them, two rates and
  // fragment sizes: each fragment is placed once, in order, where it was captured, and is never
  // held back for long.
  for (double rate : {16000.0, 48000.0}) {
    for (double fragmentSeconds : {0.0075, 0.02}) {
      for (double stall : {0.4, 1.0, 5.0, 35.0}) {
        for (double keptShare : {0.0, 0.5, 1.0}) {
          const auto frames = static_cast<uint32_t>(std::lround(fragmentSeconds * rate));
          auto fragments = stalled(1.0, stall, keptShare * stall, frames / rate);
          for (auto& f : fragments) f.frames = frames;
          const std::string what = "rate " + std::to_string(rate) + ", fragment " + std::to_string(frames) +
                                   ", stall " + std::to_string(stall) + ", kept " + std::to_string(keptShare);
          expectSound(fragments, run(fragments, rate), rate, what);
        }
      }
    }
  }
}

TEST(StreamTimeline, AShortDelayOrAReaderThatFellBehindIsNoDropout) {
  const double rate = 48000;
  const uint32_t frames = 960;
  const double fragment = frames / rate;
  struct Case {
    const char* what;
    std::vector<Fragment> fragments;
  };
  std::vector<Fragment> jitter, reader;
  double arrival = 0;
  for (int i = 0; i < 50; ++i) {
    // Twice delivery halts for 0.2 s, and what waited comes together after it.
    arrival = std::max(arrival, (i + 1) * fragment + ((i == 20 || i == 40) ? 0.2 : 0));
    jitter.push_back({arrival, frames, 0, i * fragment});
  }
  for (int i = 0; i < 100; ++i) {
    // The reader was held up for a second: what waited comes at once, the rest behind it.
    double arrival = std::max((i + 1) * fragment, 1.0);
    size_t backlog = arrival == 1.0 ? static_cast<size_t>(std::lround((1.0 - (i + 1) * fragment) * rate)) : 0;
    reader.push_back({arrival, frames, backlog, i * fragment});
  }
  for (const auto& c : std::vector<Case>{{"delivery jitter", jitter}, {"a reader held up", reader}}) {
    auto placed = run(c.fragments, rate);
    expectSound(c.fragments, placed, rate, c.what);
    for (const auto& p : placed) {
      // Nothing is dropped, and once the stream has started nothing waits for a decision.
      ASSERT_TRUE(p.piece.position) << c.what;
      EXPECT_NEAR(p.decidedAt, c.fragments[p.fragment].arrival, 1e-6) << c.what << ", " << p.fragment;
    }
  }
}

TEST(StreamTimeline, HeldFragmentsAreDecidedByTheirDeadlineWithoutFurtherArrivals) {
  const double rate = 16000;
  StreamTimeline timeline(rate, at(0));
  timeline.arrive(at(0.1), 1600, 0);
  EXPECT_EQ(timeline.place(at(0.1)), (std::vector<Piece>{{1600, 0.0}}));
  timeline.arrive(at(0.2), 1600, 0);
  EXPECT_EQ(timeline.place(at(0.2)), (std::vector<Piece>{{1600, 1600.0}}));
  // One fragment after a second of nothing, and then nothing more.
  timeline.arrive(at(1.2), 1600, 0);
  EXPECT_TRUE(timeline.place(at(1.2)).empty());
  EXPECT_EQ(timeline.held(), 1u);
  ASSERT_TRUE(timeline.due());
  EXPECT_EQ(*timeline.due(), at(1.2 + StreamTimeline::kDecide));
  EXPECT_TRUE(timeline.place(at(1.3)).empty());
  // A dropout: the fragment lies where the wall clock put it.
  auto placed = timeline.place(*timeline.due());
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_NEAR(*placed[0].position, 1.1 * rate, 1.0);
  EXPECT_FALSE(timeline.due());
  // The same when the capture ends before the decision was due.
  timeline.arrive(at(2.2), 1600, 0);
  EXPECT_TRUE(timeline.place(at(2.2)).empty());
  placed = timeline.flush(at(2.3));
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_NEAR(*placed[0].position, 2.1 * rate, 1.0);
  EXPECT_FALSE(timeline.due());
}

// Regular 100 ms fragments; then the server stalls 2 s, hands over one fragment and keeps the
// rest unreported, stalls 1 s more (past the decision), then pushes its whole queue, each
// fragment with what waits behind it. The lone fragment can only be taken for fresh audio
// after a loss; the queue's own bounds then show it was not, and the queued audio goes to its
// capture time, not after the lone one: what that one's place already covers is dropped.
TEST(StreamTimeline, AudioWhoseCaptureTimeIsKnownGoesThereWhateverCameBefore) {
  const double rate = 16000;
  const uint32_t frames = 1600;
  std::vector<Fragment> fragments;
  int i = 0;
  for (; i < 10; ++i) fragments.push_back({(i + 1) * 0.1, frames, 0, i * 0.1});
  fragments.push_back({3.0, frames, 0, i * 0.1, kUnknowable});
  ++i;
  for (; i < 40; ++i) fragments.push_back({4.0, frames, static_cast<size_t>((39 - i) * frames), i * 0.1});
  for (; i < 60; ++i) fragments.push_back({(i + 1) * 0.1, frames, 0, i * 0.1});
  auto placed = run(fragments, rate);
  expectSound(fragments, placed, rate, "trickle");
  // Nothing is written twice; the side ends on the wall clock; the time the lone fragment was
  // placed after is a gap.
  double end = 0;
  for (const auto& p : placed)
    if (p.piece.position) end = *p.piece.position + p.piece.frames;
  EXPECT_NEAR(end / rate, 6.0, 0.01);
  EXPECT_NEAR(*placed[10].piece.position / rate, 2.9, 0.01);
}

// PipeWire loses a short stall and hands over the three fragments after it at once: captured
// before the first of them arrived, they go where the last one's arrival allows, not after
// the first one's.
TEST(StreamTimeline, FragmentsThatComeTogetherAfterALossEndNoLaterThanTheyArrived) {
  const double rate = 48000;
  const uint32_t frames = 960;
  std::vector<Fragment> fragments;
  double t = 0;
  for (; t < 1.5; t += 0.02) fragments.push_back({t + 0.0205, frames, 0, t});
  const double resume = 2.0935;
  t = resume - 0.06;
  for (int k = 0; k < 3; ++k, t += 0.02) fragments.push_back({resume + k * 0.0001, frames, 0, t});
  for (; t < 4; t += 0.02) fragments.push_back({t + 0.0205, frames, 0, t});
  auto placed = run(fragments, rate);
  expectSound(fragments, placed, rate, "a trio after a loss");
  for (const auto& p : placed) EXPECT_NEAR(*p.piece.position / rate, fragments[p.fragment].captured, 0.002);
}

}  // namespace stream_timeline_test
}  // namespace
}  // namespace platform::audio
