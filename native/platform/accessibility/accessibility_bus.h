#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform::accessibility {

struct BoundsBox {
  double x = 0, y = 0, w = 0, h = 0;
};

// The element that has the keyboard focus, as the accessibility bus describes it.
class FocusedElement {
 public:
  virtual ~FocusedElement() = default;
  // Role name in the bus's own words ("entry", "text", "push button"...).
  virtual std::string role() = 0;
  // Whether the element reports its text as editable.
  virtual bool editableState() = 0;
  // Caret position in characters; nullopt when the element has no text interface.
  virtual std::optional<int> caretOffset() = 0;
  // Screen box of the character at `offset` (an empty box past the end); nullopt on failure.
  virtual std::optional<BoundsBox> characterBox(int offset) = 0;
};

// The window that is active on the bus: the name its application gives itself, and the element
// inside it that has the keyboard focus (nullptr when none has).
struct ActiveWindow {
  std::string application;
  std::unique_ptr<FocusedElement> focused;
};

// Queries over the AT-SPI accessibility bus, each bounded by the bus time-out. GLib's log is
// silenced. Nothing is started: when no session bus and no accessibility bus are announced, the
// bus is simply absent (no D-Bus auto-launch).
class AccessibilityBus {
 public:
  static AccessibilityBus& shared();

  // Whether the bus answers now (connects on first use).
  bool answers();
  // The active window of any application; nullopt when none is active.
  std::optional<ActiveWindow> activeWindow();
  // The focused element inside it; nullptr when none.
  std::unique_ptr<FocusedElement> focusedElement();

  static constexpr int kTimeoutMs = 500;

 private:
  AccessibilityBus() = default;
  bool connect();
  bool tried_ = false;
  bool connected_ = false;
};

}  // namespace platform::accessibility
