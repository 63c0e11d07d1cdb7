#include "keys/device_key_watch.h"

#include <linux/input-event-codes.h>

namespace orvik::keys {

using platform::evdev::DeviceEvent;
using platform::x11::InputEvent;
using platform::x11::KeyRole;

namespace {

KeyRole namedRole(int code) {
  switch (code) {
    case KEY_LEFTALT: return KeyRole::LeftAlt;
    case KEY_RIGHTALT: return KeyRole::RightAlt;
    case KEY_LEFTSHIFT:
    case KEY_RIGHTSHIFT: return KeyRole::Shift;
    case KEY_LEFTCTRL:
    case KEY_RIGHTCTRL: return KeyRole::Control;
    case KEY_LEFTMETA:
    case KEY_RIGHTMETA: return KeyRole::Super;
    case KEY_CAPSLOCK:
    case KEY_NUMLOCK: return KeyRole::OtherModifier;
    default: return KeyRole::Plain;
  }
}

// Keyboard keys, as opposed to the buttons of mice, joysticks and tablets.
bool isKeyboardKey(int code) { return code < BTN_MISC || (code >= KEY_OK && code < BTN_TRIGGER_HAPPY); }
bool isMouseButton(int code) { return code >= BTN_MOUSE && code < BTN_JOYSTICK; }

}  // namespace

DeviceRoles deviceRoles(const std::optional<std::array<KeyRole, 256>>& x_roles) {
  DeviceRoles roles(KEY_CNT, KeyRole::Plain);
  for (int code = 0; code < KEY_CNT; ++code) {
    roles[code] = x_roles && code + 8 < 256 ? (*x_roles)[code + 8] : namedRole(code);
  }
  return roles;
}

bool DeviceKeyWatch::keyboardReadable() {
  devices_.refresh();
  return devices_.hasKeyboard();
}

KeyRole DeviceKeyWatch::roleOf(int code) const {
  return code >= 0 && static_cast<std::size_t>(code) < roles_.size() ? roles_[code] : KeyRole::Plain;
}

void DeviceKeyWatch::dispatch() {
  devices_.dispatch([this](const DeviceEvent& event) { handle(event); });
}

void DeviceKeyWatch::handle(const DeviceEvent& event) {
  if (!callback_) return;
  InputEvent out;
  out.code = event.code;
  if (event.kind == DeviceEvent::Kind::Wheel) {
    out.kind = InputEvent::Kind::Scroll;
  } else if (isMouseButton(event.code)) {
    if (event.value != 1) return;
    out.kind = InputEvent::Kind::Click;
  } else if (isKeyboardKey(event.code)) {
    // Auto-repeat is not a key going down again.
    if (event.value == 2) return;
    out.kind = event.value ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    out.role = roleOf(event.code);
  } else {
    return;
  }
  for (int code : devices_.down()) {
    if (code != event.code && platform::x11::blocksAlone(roleOf(code))) {
      out.otherModifiersHeld = true;
      break;
    }
  }
  callback_(out);
}

bool DeviceKeyWatch::altUp() const {
  for (int code : devices_.down()) {
    const KeyRole role = roleOf(code);
    if (role == KeyRole::LeftAlt || role == KeyRole::RightAlt) return false;
  }
  return true;
}

}  // namespace orvik::keys
