#pragma once

#include <functional>
#include <string>

#include "platform/x11/input_watch.h"

namespace orvik::keys {

// Reports the watched Alt key going down alone and coming up again, and clicks, keys and
// scrolling while it is held, as {"ev": ...} lines. Main thread only.
class OptionWatch {
 public:
  struct Hooks {
    std::function<bool()> startWatching;  // true when raw input is flowing now
    std::function<bool()> optionUp;       // neither Alt key down in the keyboard state
    std::function<void(std::function<void()>)> everyQuarterSecond;
    std::function<void(const char*)> emit;
  };

  explicit OptionWatch(Hooks hooks) : hooks_(std::move(hooks)) {}

  // Selects the key ("right-option" or else the left one) and makes sure the watch runs; false
  // when it cannot run now (no display). After the first success the watch stays wanted for
  // the life of the process, also through a display that goes away and comes back.
  bool listen(const std::string& which);
  void heard(const platform::x11::InputEvent& event);
  void letGoIfUp();

  bool held() const { return held_; }
  bool listening() const { return listening_; }

 private:
  Hooks hooks_;
  platform::x11::KeyRole watching_ = platform::x11::KeyRole::LeftAlt;
  bool held_ = false;
  bool listening_ = false;
};

}  // namespace orvik::keys
