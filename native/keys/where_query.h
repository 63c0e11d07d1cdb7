#pragma once

#include <nlohmann/json.hpp>

#include <optional>

#include "platform/accessibility/accessibility_bus.h"
#include "platform/x11/active_window.h"

namespace orvik::keys {

// {"x","y","w","h"} of a box whose x is finite and which has a width or a height; other
// non-finite numbers cannot be written as JSON and also give nothing.
std::optional<nlohmann::json> rectObject(const platform::accessibility::BoundsBox& box);

// The caret as a zero-width box: at the left edge of the character after it, or, when that
// box has no height (end of a line), at the right edge of the character before it.
std::optional<nlohmann::json> caretRect(platform::accessibility::FocusedElement& element);

// Entries, text areas, password fields and combo boxes take text, and so does anything the
// bus marks editable.
bool isEditable(platform::accessibility::FocusedElement& element);

// The "where" answer: "app" from the active window, and "caret", "window" and "editable" only
// when the accessibility bus answers (else null, as when access is not granted).
nlohmann::json whereObject(const std::optional<platform::x11::ActiveWindow>& active,
                           bool bus_answers,
                           platform::accessibility::FocusedElement* focused);

// The "where" answer when the focused window is not an X11 one (a Wayland window): "app" and
// "editable" from the bus's active window. A Wayland client does not know where its window is
// on the screen, and the numbers the bus gives for it are relative to the window, so "window"
// and "caret" are null rather than such numbers.
nlohmann::json whereWithoutX11Window(const std::optional<platform::accessibility::ActiveWindow>& active);

}  // namespace orvik::keys
