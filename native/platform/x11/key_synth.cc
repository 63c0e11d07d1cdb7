#include "platform/x11/key_synth.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>

namespace platform::x11 {

std::unique_ptr<KeySynth> KeySynth::open(const std::string& display_name, OwnKeyLedger* ledger) {
  auto connection = DisplayConnection::open(display_name);
  if (!connection) return nullptr;
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(connection->get(), &event, &error, &major, &minor)) return nullptr;
  return std::unique_ptr<KeySynth>(new KeySynth(std::move(connection), ledger));
}

int KeySynth::keycodeForSymbol(unsigned long sym) {
  Display* d = connection_->get();
  XkbStateRec state{};
  int group = 0;
  if (XkbGetState(d, XkbUseCoreKbd, &state) == Success) group = state.group;
  int min_code = 0, max_code = 0;
  XDisplayKeycodes(d, &min_code, &max_code);
  for (int code = min_code; code <= max_code; ++code) {
    if (XkbKeycodeToKeysym(d, static_cast<KeyCode>(code), group, 0) == sym) return code;
  }
  // Layouts without the symbol in the active group (a non-Latin layout) still paste with the
  // key that has it in another group, as desktop shortcuts do.
  return XKeysymToKeycode(d, sym);
}

void KeySynth::send(int keycode, bool press) {
  if (ledger_) ledger_->expect(keycode, press);
  XTestFakeKeyEvent(connection_->get(), static_cast<unsigned>(keycode), press ? True : False, 0);
}

bool KeySynth::sendPasteChord() {
  Display* d = connection_->get();
  XSync(d, False);  // pick up layout changes before looking keys up
  int v = keycodeForSymbol(XK_v);
  int control = XKeysymToKeycode(d, XK_Control_L);
  if (v == 0 || control == 0) return false;

  std::vector<int> held;
  char keys[32] = {};
  XQueryKeymap(d, keys);
  if (XModifierKeymap* map = XGetModifierMapping(d)) {
    for (int i = 0; i < 8 * map->max_keypermod; ++i) {
      int code = map->modifiermap[i];
      if (code != 0 && (keys[code / 8] & (1 << (code % 8)))) held.push_back(code);
    }
    XFreeModifiermap(map);
  }
  std::sort(held.begin(), held.end());
  held.erase(std::unique(held.begin(), held.end()), held.end());

  for (int code : held) send(code, false);
  send(control, true);
  send(v, true);
  send(v, false);
  send(control, false);
  for (int code : held) send(code, true);
  XSync(d, False);
  return true;
}

}  // namespace platform::x11
