#include "meet/memory.h"

#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <new>
#include <system_error>

#include "meet/event_writer.h"
#include "meet/wav_file.h"

namespace orvik::meet {
namespace {

std::atomic<bool> g_asEvent{false};

constexpr size_t kThreadStack = 1 << 20;

}  // namespace

void outOfMemory() {
  holdFileWrites();
  if (g_asEvent.load()) emitLastLine("{\"error\":\"out of memory\"}\n", 1);
  static const char kText[] = "out of memory\n";
  [[maybe_unused]] ssize_t n = ::write(2, kText, sizeof kText - 1);
  std::_Exit(1);
}

void reportOutOfMemoryAsEvent() { g_asEvent = true; }

bool isOutOfMemory(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

void cannotGoOn(const std::string& reason) {
  const std::string line = "orvik-meet: " + reason + "\n";
  [[maybe_unused]] ssize_t n = ::write(2, line.data(), line.size());
  holdFileWrites();
  if (g_asEvent.load()) emitLast(Object{{"error", reason}}, 1);
  std::_Exit(1);
}

void endByOutOfMemoryOnTerminate() {
  std::set_terminate([] {
    if (auto error = std::current_exception()) {
      try {
        std::rethrow_exception(error);
      } catch (const std::bad_alloc&) {
        outOfMemory();
      } catch (const std::system_error& e) {
        if (e.code() == std::errc::resource_unavailable_try_again || e.code() == std::errc::not_enough_memory)
          outOfMemory();
      } catch (...) {
      }
    }
    std::abort();
  });
}

void keepAddressSpaceSmall() {
  mallopt(M_ARENA_MAX, 1);
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return;
  if (pthread_attr_setstacksize(&attr, kThreadStack) == 0) pthread_setattr_default_np(&attr);
  pthread_attr_destroy(&attr);
}

}  // namespace orvik::meet
