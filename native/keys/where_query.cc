#include "keys/where_query.h"

#include <cmath>
#include <set>
#include <string>

namespace orvik::keys {

using platform::accessibility::BoundsBox;
using platform::accessibility::FocusedElement;

std::optional<nlohmann::json> rectObject(const BoundsBox& box) {
  if (!std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(box.w) ||
      !std::isfinite(box.h)) {
    return std::nullopt;
  }
  if (!(box.h > 0 || box.w > 0)) return std::nullopt;
  return nlohmann::json{{"x", box.x}, {"y", box.y}, {"w", std::fabs(box.w)}, {"h", std::fabs(box.h)}};
}

std::optional<nlohmann::json> caretRect(FocusedElement& element) {
  std::optional<int> offset = element.caretOffset();
  if (!offset) return std::nullopt;
  if (auto box = element.characterBox(*offset)) {
    if (auto rect = rectObject(*box); rect && (*rect)["h"].get<double>() > 0) {
      (*rect)["w"] = 0.0;
      return rect;
    }
  }
  if (*offset > 0) {
    if (auto box = element.characterBox(*offset - 1)) {
      if (auto rect = rectObject(*box)) {
        (*rect)["x"] = (*rect)["x"].get<double>() + (*rect)["w"].get<double>();
        (*rect)["w"] = 0.0;
        return rect;
      }
    }
  }
  return std::nullopt;
}

bool isEditable(FocusedElement& element) {
  static const std::set<std::string> roles = {"entry", "text", "password text", "combo box",
                                              "editbar"};
  if (roles.count(element.role())) return true;
  return element.editableState();
}

nlohmann::json whereObject(const std::optional<platform::x11::ActiveWindow>& active,
                           bool bus_answers, FocusedElement* focused) {
  nlohmann::json out = {{"app", nullptr}, {"caret", nullptr}, {"window", nullptr},
                        {"editable", nullptr}};
  if (active && active->appId) out["app"] = *active->appId;
  if (!bus_answers) return out;
  if (active && active->frame) {
    const auto& f = *active->frame;
    out["window"] = {{"x", f.x}, {"y", f.y}, {"w", f.w}, {"h", f.h}};
  }
  if (focused != nullptr) {
    if (auto caret = caretRect(*focused)) out["caret"] = *caret;
    out["editable"] = isEditable(*focused);
  }
  return out;
}

nlohmann::json whereWithoutX11Window(const std::optional<platform::accessibility::ActiveWindow>& active) {
  nlohmann::json out = {{"app", nullptr}, {"caret", nullptr}, {"window", nullptr},
                        {"editable", nullptr}};
  if (!active) return out;
  if (!active->application.empty()) out["app"] = active->application;
  if (active->focused) out["editable"] = isEditable(*active->focused);
  return out;
}

}  // namespace orvik::keys
