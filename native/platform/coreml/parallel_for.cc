// The runtime's worker pool and parallelFor over it.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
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

// One parallelFor call: chunks are claimed by number, by the caller and by pool workers alike.
struct Job {
  const std::function<void(int64_t, int64_t)>* body = nullptr;
  int64_t count = 0, chunks = 0;
  std::atomic<int64_t> next{0};
  std::atomic<int64_t> done{0};
  std::mutex mutex;
  std::condition_variable finished;
  std::exception_ptr error;  // guarded by mutex

  // Runs chunks until none is left to claim.
  void work() {
    for (int64_t c; (c = next.fetch_add(1, std::memory_order_relaxed)) < chunks;) {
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
  }

  bool complete() const { return done.load(std::memory_order_acquire) == chunks; }

  void wait() {
    if (spinUntil([&] { return complete(); })) return;
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [&] { return complete(); });
  }
};

// Workers that poll briefly after a job and then sleep until the next one is queued.
class Pool {
 public:
  void submit(const std::shared_ptr<Job>& job, int64_t helpers) {
    std::lock_guard<std::mutex> lock(mutex_);
    while (static_cast<int64_t>(workers_) < helpers && workers_ < kMaxWorkers) {
      std::thread([this] { loop(); }).detach();
      ++workers_;
    }
    for (int64_t k = 0; k < helpers; ++k) queue_.push_back(job);
    queued_.fetch_add(helpers, std::memory_order_release);
    for (int64_t k = 0; k < std::min<int64_t>(helpers, sleeping_); ++k) wake_.notify_one();
  }

  // Drops the queued hand-outs of a job whose chunks are all claimed: nobody needs to wake for it.
  void withdraw(const Job* job) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto before = queue_.size();
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [&](const auto& j) { return j.get() == job; }), queue_.end());
    queued_.fetch_sub(static_cast<int64_t>(before - queue_.size()), std::memory_order_relaxed);
  }

 private:
  static constexpr size_t kMaxWorkers = 63;

  std::shared_ptr<Job> popLocked() {
    std::shared_ptr<Job> job = std::move(queue_.front());
    queue_.pop_front();
    queued_.fetch_sub(1, std::memory_order_relaxed);
    return job;
  }

  std::shared_ptr<Job> take() {
    for (;;) {
      if (spinUntil([&] { return queued_.load(std::memory_order_acquire) > 0; })) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!queue_.empty()) return popLocked();
        continue;  // another worker took it
      }
      std::unique_lock<std::mutex> lock(mutex_);
      ++sleeping_;
      wake_.wait(lock, [&] { return !queue_.empty(); });
      --sleeping_;
      return popLocked();
    }
  }

  void loop() {
    for (;;) take()->work();
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Job>> queue_;
  std::atomic<int64_t> queued_{0};  // queue_.size(), readable without the lock
  size_t workers_ = 0;
  int64_t sleeping_ = 0;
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
  const int64_t chunks = std::min<int64_t>(width, (count + g - 1) / g);
  if (chunks <= 1) {
    body(0, count);
    return;
  }
  auto job = std::make_shared<Job>();
  job->body = &body;
  job->count = count;
  job->chunks = chunks;
  pool().submit(job, chunks - 1);
  job->work();
  pool().withdraw(job.get());
  job->wait();
  if (job->error) std::rethrow_exception(job->error);
}

}  // namespace coreml::rt
