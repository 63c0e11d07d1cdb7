#include "platform/x11/input_watch.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>

namespace platform::x11 {

KeyRole roleOfSymbol(unsigned long sym) {
  switch (sym) {
    case XK_Alt_L: return KeyRole::LeftAlt;
    case XK_Alt_R:
    case XK_ISO_Level3_Shift: return KeyRole::RightAlt;
    case XK_Shift_L:
    case XK_Shift_R: return KeyRole::Shift;
    case XK_Control_L:
    case XK_Control_R: return KeyRole::Control;
    case XK_Super_L:
    case XK_Super_R:
    case XK_Hyper_L:
    case XK_Hyper_R: return KeyRole::Super;
    case XK_Caps_Lock:
    case XK_Shift_Lock:
    case XK_Num_Lock:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_Mode_switch:
    case XK_ISO_Level5_Shift: return KeyRole::OtherModifier;
    default: return KeyRole::Plain;
  }
}

std::array<KeyRole, 256> keyRoles(Display* d) {
  std::array<KeyRole, 256> roles{};
  roles.fill(KeyRole::Plain);
  int min_code = 0, max_code = 0;
  XDisplayKeycodes(d, &min_code, &max_code);
  for (int code = std::max(min_code, 0); code <= max_code && code < 256; ++code) {
    roles[code] = roleOfSymbol(XkbKeycodeToKeysym(d, static_cast<KeyCode>(code), 0, 0));
  }
  return roles;
}

std::optional<std::array<KeyRole, 256>> kernelOrderedKeyRoles(Display* d) {
  if (XKeysymToKeycode(d, XK_Escape) != 9) return std::nullopt;
  return keyRoles(d);
}

bool blocksAlone(KeyRole role) {
  return role == KeyRole::Shift || role == KeyRole::Control || role == KeyRole::Super;
}

std::unique_ptr<InputWatch> InputWatch::open(const std::string& display_name,
                                             OwnKeyLedger* ledger) {
  auto connection = DisplayConnection::open(display_name);
  if (!connection) return nullptr;
  int opcode = 0, event = 0, error = 0;
  if (!XQueryExtension(connection->get(), "XInputExtension", &opcode, &event, &error)) {
    return nullptr;
  }
  // Clients announcing 2.0 get raw events only while no one holds a grab (open menus, drags);
  // from 2.1 on they come regardless.
  int major = 2, minor = 2;
  if (XIQueryVersion(connection->get(), &major, &minor) != Success) return nullptr;
  if (major < 2 || (major == 2 && minor < 1)) return nullptr;
  return std::unique_ptr<InputWatch>(new InputWatch(std::move(connection), opcode, ledger));
}

InputWatch::InputWatch(std::unique_ptr<DisplayConnection> connection, int xi_opcode,
                       OwnKeyLedger* ledger)
    : connection_(std::move(connection)), xi_opcode_(xi_opcode), ledger_(ledger) {}

void InputWatch::loadKeymap() {
  Display* d = connection_->get();
  roles_ = keyRoles(d);
  xtest_keyboards_.clear();
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(d, XIAllDevices, &count);
  for (int i = 0; i < count; ++i) {
    const char* name = devices[i].name ? devices[i].name : "";
    if (devices[i].use == XISlaveKeyboard && std::strstr(name, "XTEST") != nullptr) {
      xtest_keyboards_.insert(devices[i].deviceid);
    }
  }
  if (devices) XIFreeDeviceInfo(devices);
  down_.clear();
  char keys[32] = {};
  XQueryKeymap(d, keys);
  for (int code = 0; code < 256; ++code) {
    if (keys[code / 8] & (1 << (code % 8))) down_.insert(code);
  }
}

bool InputWatch::start(Callback callback) {
  Display* d = connection_->get();
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  XISetMask(bits, XI_RawButtonPress);
  XIEventMask mask{};
  mask.deviceid = XIAllMasterDevices;
  mask.mask_len = sizeof(bits);
  mask.mask = bits;
  clearLastError();
  if (XISelectEvents(d, connection_->root(), &mask, 1) != Success) return false;
  // Keymap and device changes arrive as core MappingNotify / hierarchy events; both reload.
  unsigned char hier_bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(hier_bits, XI_HierarchyChanged);
  XIEventMask hier{};
  hier.deviceid = XIAllDevices;
  hier.mask_len = sizeof(hier_bits);
  hier.mask = hier_bits;
  XISelectEvents(d, connection_->root(), &hier, 1);
  XSync(d, False);
  if (lastErrorCode() != 0) return false;
  loadKeymap();
  callback_ = std::move(callback);
  return true;
}

void InputWatch::dispatch() {
  Display* d = connection_->get();
  while (XPending(d) > 0) {
    XEvent event;
    XNextEvent(d, &event);
    if (event.type == MappingNotify) {
      XRefreshKeyboardMapping(&event.xmapping);
      loadKeymap();
      continue;
    }
    if (event.type != GenericEvent || event.xcookie.extension != xi_opcode_) continue;
    if (!XGetEventData(d, &event.xcookie)) continue;
    if (event.xcookie.evtype == XI_HierarchyChanged) {
      loadKeymap();
    } else {
      const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
      handleRaw(raw->evtype, raw->detail, raw->sourceid);
    }
    XFreeEventData(d, &event.xcookie);
  }
}

void InputWatch::handleRaw(int evtype, int detail, int sourceid) {
  if (!callback_) return;
  InputEvent out;
  out.code = detail;
  if (evtype == XI_RawButtonPress) {
    // Buttons 4-7 are the wheel (vertical and horizontal).
    out.kind = (detail >= 4 && detail <= 7) ? InputEvent::Kind::Scroll : InputEvent::Kind::Click;
  } else if (evtype == XI_RawKeyPress || evtype == XI_RawKeyRelease) {
    bool press = evtype == XI_RawKeyPress;
    if (detail < 0 || detail > 255) return;
    if (press) {
      down_.insert(detail);
    } else {
      down_.erase(detail);
    }
    if (xtest_keyboards_.count(sourceid) && ledger_ && ledger_->consume(detail, press)) return;
    out.kind = press ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    out.role = roles_[detail];
  } else {
    return;
  }
  for (int code : down_) {
    if (code != detail && blocksAlone(roles_[code])) {
      out.otherModifiersHeld = true;
      break;
    }
  }
  callback_(out);
}

bool InputWatch::altUp() {
  char keys[32] = {};
  XQueryKeymap(connection_->get(), keys);
  for (int code = 0; code < 256; ++code) {
    KeyRole role = roles_[code];
    if ((role == KeyRole::LeftAlt || role == KeyRole::RightAlt) &&
        (keys[code / 8] & (1 << (code % 8)))) {
      return false;
    }
  }
  return true;
}

}  // namespace platform::x11
