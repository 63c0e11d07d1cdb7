#include "platform/x11/own_key_ledger.h"

namespace platform::x11 {

void OwnKeyLedger::expect(int keycode, bool press, Clock::time_point now) {
  expire(now);
  entries_.push_back({keycode, press, now + kLifetime});
}

bool OwnKeyLedger::consume(int keycode, bool press, Clock::time_point now) {
  expire(now);
  // Not only the front: an entry the server dropped must not block the ones after it.
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->keycode == keycode && it->press == press) {
      entries_.erase(it);
      return true;
    }
  }
  return false;
}

void OwnKeyLedger::expire(Clock::time_point now) {
  while (!entries_.empty() && entries_.front().expires <= now) entries_.pop_front();
}

}  // namespace platform::x11
