// The runtime's worker pool and parallelFor over it.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/coreml/compute.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace coreml::rt {
namespace {

// How long an idle worker (and a caller waiting for its pieces) polls before it sleeps. One
// prediction hands the pool many short jobs in a row (two products per LSTM step, an
// elementwise op between them): waking a sleeping thread costs tens of microseconds, more than
// such a job takes, while a brief poll costs little CPU on a busy machine.
constexpr std::chrono::microseconds kSpinTime{50};

// Chunks per thread of a parallelFor (fewer when the grain allows fewer).
constexpr int64_t kChunksPerThread = 8;

// Pool workers at most (a width above this many + 1 still works, with fewer threads).
constexpr int64_t kMaxHelpers = 63;

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

// Polls `ready` for up to kSpinTime; true when it turned true.
template <typename Ready>
bool spinUntil(Ready ready) {
  const auto until = std::chrono::steady_clock::now() + kSpinTime;
  for (int round = 1;; ++round) {
    if (ready()) return true;
    if (round % 64 == 0 && std::chrono::steady_clock::now() >= until) return false;
    relax();
  }
}

// One parallelFor call. Each participant (the caller as slot 0, pool workers by their number)
// owns a run of consecutive chunks and claims those first, then takes what is left of the
// others'. A late or preempted thread's share is done by the rest, and when all are on time the
// same worker gets the same rows every call: a recurrent model's weights stay in that core's
// cache from step to step.
struct Job {
  const std::function<void(int64_t, int64_t)>* body = nullptr;
  int64_t count = 0, chunks = 0, slots = 0;
  std::unique_ptr<std::atomic<int64_t>[]> cursor;  // next chunk of each slot's run
  std::atomic<int64_t> done{0};
  std::mutex mutex;
  std::condition_variable finished;
  std::exception_ptr error;  // guarded by mutex

  Job(const std::function<void(int64_t, int64_t)>& work, int64_t n, int64_t chunkCount, int64_t slotCount)
      : body(&work), count(n), chunks(chunkCount), slots(slotCount), cursor(new std::atomic<int64_t>[slotCount]) {
    for (int64_t s = 0; s < slots; ++s) cursor[s].store(runBegin(s), std::memory_order_relaxed);
  }

  int64_t runBegin(int64_t slot) const { return slot * chunks / slots; }

  // Runs this slot's chunks, then any left in the others' runs.
  void work(int64_t slot) {
    for (int64_t k = 0; k < slots; ++k) {
      const int64_t s = (slot + k) % slots, end = runBegin(s + 1);
      for (int64_t c; (c = cursor[s].fetch_add(1, std::memory_order_relaxed)) < end;) run(c);
    }
  }

  void run(int64_t c) {
    try {
      (*body)(c * count / chunks, (c + 1) * count / chunks);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex);
      if (!error) error = std::current_exception();
    }
    if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == chunks) {
      std::lock_guard<std::mutex> lock(mutex);
      finished.notify_all();
    }
  }

  bool complete() const { return done.load(std::memory_order_acquire) == chunks; }

  void wait() {
    if (spinUntil([&] { return complete(); })) return;
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [&] { return complete(); });
  }
};

// Workers with a mailbox each: a caller posts its job straight to the workers it wants (worker w
// works as slot w + 1), so handing out a job touches no lock shared by all threads. A worker polls
// its mailbox briefly after a job and then sleeps until something is posted.
class Pool {
 public:
  // Posts the job to workers 0 .. helpers - 1; returns how many took it. A worker whose mailbox
  // still holds another caller's job is skipped: its slot's chunks are taken by the others.
  int64_t submit(const std::shared_ptr<Job>& job, int64_t helpers) {
    ensureWorkers(helpers);
    int64_t posted = 0;
    for (int64_t w = 0; w < helpers; ++w) posted += workers_[w]->post(job, w + 1) ? 1 : 0;
    return posted;
  }

  // Takes back a finished job from the mailboxes of workers that have not picked it up yet.
  void withdraw(const Job* job, int64_t helpers) {
    for (int64_t w = 0; w < helpers; ++w) workers_[w]->withdraw(job);
  }

 private:
  static constexpr int64_t kMaxWorkers = kMaxHelpers;

  struct Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::shared_ptr<Job> job;  // guarded by mutex
    int64_t slot = 0;          // guarded by mutex
    bool sleeping = false;     // guarded by mutex
    std::atomic<bool> posted{false};

    bool post(const std::shared_ptr<Job>& j, int64_t s) {
      std::lock_guard<std::mutex> lock(mutex);
      if (job) return false;
      job = j;
      slot = s;
      posted.store(true, std::memory_order_release);
      if (sleeping) wake.notify_one();
      return true;
    }

    void withdraw(const Job* j) {
      if (!posted.load(std::memory_order_acquire)) return;
      std::lock_guard<std::mutex> lock(mutex);
      if (job.get() == j) {
        job.reset();
        posted.store(false, std::memory_order_relaxed);
      }
    }

    void loop() {
      for (;;) {
        if (!spinUntil([&] { return posted.load(std::memory_order_acquire); })) {
          std::unique_lock<std::mutex> lock(mutex);
          sleeping = true;
          wake.wait(lock, [&] { return posted.load(std::memory_order_relaxed); });
          sleeping = false;
        }
        std::shared_ptr<Job> mine;
        int64_t s = 0;
        {
          std::lock_guard<std::mutex> lock(mutex);
          mine = std::move(job);
          job.reset();
          s = slot;
          posted.store(false, std::memory_order_relaxed);
        }
        if (mine) mine->work(s % mine->slots);
      }
    }
  };

  void ensureWorkers(int64_t helpers) {
    helpers = std::min(helpers, kMaxWorkers);
    if (started_.load(std::memory_order_acquire) >= helpers) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (int64_t w = started_.load(std::memory_order_relaxed); w < helpers; ++w) {
      workers_[w] = std::make_unique<Worker>();
      std::thread([worker = workers_[w].get()] { worker->loop(); }).detach();
      started_.store(w + 1, std::memory_order_release);
    }
  }

  std::mutex mutex_;  // guards starting workers
  std::unique_ptr<Worker> workers_[kMaxWorkers];
  std::atomic<int64_t> started_{0};
};

// Never destroyed: its detached workers outlive static destruction.
Pool& pool() {
  static Pool* instance = new Pool;
  return *instance;
}

}  // namespace

void parallelFor(int64_t count, int64_t grain, const std::function<void(int64_t, int64_t)>& body) {
  if (count <= 0) return;
  const int64_t g = std::max<int64_t>(1, grain);
  const int width = computeWidth();
  // Several chunks per thread, so the others can take over the share of one that starts late.
  const int64_t chunks = std::min<int64_t>(kChunksPerThread * width, (count + g - 1) / g);
  if (chunks <= 1) {
    body(0, count);
    return;
  }
  const int64_t slots = std::min<int64_t>({width, chunks, kMaxHelpers + 1});
  auto job = std::make_shared<Job>(body, count, chunks, slots);
  pool().submit(job, slots - 1);
  job->work(0);
  pool().withdraw(job.get(), slots - 1);
  job->wait();
  if (job->error) std::rethrow_exception(job->error);
}

}  // namespace coreml::rt
