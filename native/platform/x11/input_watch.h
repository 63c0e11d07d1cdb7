#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/x11/display_connection.h"
#include "platform/x11/own_key_ledger.h"

namespace platform::x11 {

// What a key is, from the symbol it types without modifiers in the current layout.
enum class KeyRole { Plain, LeftAlt, RightAlt, Shift, Control, Super, OtherModifier };

// The role of each keycode (0-255) of the display's current layout, and of one symbol.
KeyRole roleOfSymbol(unsigned long sym);
std::array<KeyRole, 256> keyRoles(Display* display);
// keyRoles() when the display numbers its keys as the kernel does plus 8 (Escape, the one key
// every layout keeps, on 9), so they describe kernel input devices too; nullopt otherwise.
std::optional<std::array<KeyRole, 256>> kernelOrderedKeyRoles(Display* display);
// Shift, Control and Super keep Alt from being pressed alone; Caps Lock and the like do not.
bool blocksAlone(KeyRole role);

struct InputEvent {
  enum class Kind { KeyDown, KeyUp, Click, Scroll };
  Kind kind = Kind::KeyDown;
  int code = 0;  // keycode, or button number
  KeyRole role = KeyRole::Plain;
  // Shift, Control or Super (the Command-like key) held when the event happened, this key aside.
  bool otherModifiersHeld = false;
};

// Watches keys, buttons and scrolling of every device through XInput2 raw events on the root
// window. Raw events carry the slave device that produced them (sourceid): key events from the
// XTest keyboard that match the ledger of this process's own synthesized keys are dropped, so
// other XTest users (remote desktops, automation) still count as the user.
class InputWatch {
 public:
  using Callback = std::function<void(const InputEvent&)>;

  // nullptr when the display does not open or lacks XInput 2.1 (raw events regardless of grabs).
  static std::unique_ptr<InputWatch> open(const std::string& display_name, OwnKeyLedger* ledger);

  // Starts delivering events to `callback` (from dispatch()); false when selection fails.
  bool start(Callback callback);
  bool started() const { return static_cast<bool>(callback_); }

  int fd() const { return connection_->fd(); }
  // Handles every event that has arrived; call when fd() is readable and after other work.
  void dispatch();

  // Whether neither Alt key is down now, read from the server's keyboard state.
  bool altUp();

  // The server went away; the watch must be dropped (and opened again when it is back).
  bool lost() const { return connection_->lost(); }

 private:
  InputWatch(std::unique_ptr<DisplayConnection> connection, int xi_opcode, OwnKeyLedger* ledger);
  void loadKeymap();
  void handleRaw(int evtype, int detail, int sourceid);

  std::unique_ptr<DisplayConnection> connection_;
  int xi_opcode_;
  OwnKeyLedger* ledger_;
  Callback callback_;
  std::array<KeyRole, 256> roles_{};
  std::set<int> xtest_keyboards_;
  std::set<int> down_;  // keycodes down, from raw events (own ones included)
};

}  // namespace platform::x11
