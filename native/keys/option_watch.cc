#include "keys/option_watch.h"

namespace orvik::keys {

using platform::x11::InputEvent;
using platform::x11::KeyRole;

bool OptionWatch::listen(const std::string& which) {
  watching_ = which == "right-option" ? KeyRole::RightAlt : KeyRole::LeftAlt;
  held_ = false;  // a key held across the switch gets no "up"
  if (!hooks_.startWatching || !hooks_.startWatching()) return false;
  if (!listening_) {
    listening_ = true;
    hooks_.everyQuarterSecond([this] { letGoIfUp(); });
  }
  return true;
}

void OptionWatch::heard(const InputEvent& event) {
  const char* kind = nullptr;
  switch (event.kind) {
    case InputEvent::Kind::Click:
      kind = "click";
      break;
    case InputEvent::Kind::Scroll:
      kind = "scroll";
      break;
    case InputEvent::Kind::KeyDown:
      if (event.role == watching_) {
        if (held_ || event.otherModifiersHeld) return;
        held_ = true;
        hooks_.emit("down");
        return;
      }
      kind = "other";
      break;
    case InputEvent::Kind::KeyUp:
      if (event.role == watching_) {
        if (!held_) return;
        held_ = false;
        hooks_.emit("up");
        return;
      }
      // Releasing a modifier changes the modifier state, which counts; other key-ups do not.
      if (event.role == KeyRole::Plain) return;
      kind = "other";
      break;
  }
  if (held_ && kind != nullptr) hooks_.emit(kind);
}

void OptionWatch::letGoIfUp() {
  if (held_ && hooks_.optionUp && hooks_.optionUp()) {
    held_ = false;
    hooks_.emit("up");
  }
}

}  // namespace orvik::keys
