#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/x11/display_connection.h"
#include "platform/x11/own_key_ledger.h"

namespace platform::x11 {

// Types key chords through XTest. Every event it sends is written to the ledger first so the
// input watch can tell it from the user's typing.
class KeySynth {
 public:
  // nullptr when the display does not open or lacks XTEST.
  static std::unique_ptr<KeySynth> open(const std::string& display_name, OwnKeyLedger* ledger);

  // The paste chord, Control+V, with "v" looked up in the current layout. Modifiers the user
  // holds are released first and pressed again afterwards. False when no key types "v".
  bool sendPasteChord();

  // Keycode that types `sym` without modifiers in the active layout group; 0 when none does.
  int keycodeForSymbol(unsigned long sym);

  Display* display() const { return connection_->get(); }
  int fd() const { return connection_->fd(); }
  // Reads what the server sent (nothing is expected) and returns whether it went away.
  bool poll() { return connection_->poll(); }
  bool lost() const { return connection_->lost(); }

 private:
  KeySynth(std::unique_ptr<DisplayConnection> connection, OwnKeyLedger* ledger)
      : connection_(std::move(connection)), ledger_(ledger) {}
  void send(int keycode, bool press);

  std::unique_ptr<DisplayConnection> connection_;
  OwnKeyLedger* ledger_;
};

}  // namespace platform::x11
