#include "platform/accessibility/accessibility_bus.h"

#include <atspi/atspi.h>

#include <cstdlib>
#include <deque>

namespace platform::accessibility {
namespace {

void silentLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

GLogWriterOutput silentWriter(GLogLevelFlags, const GLogField*, gsize, gpointer) {
  return G_LOG_WRITER_HANDLED;
}

template <typename T>
struct Unref {
  void operator()(T* object) const {
    if (object) g_object_unref(object);
  }
};
template <typename T>
using Ref = std::unique_ptr<T, Unref<T>>;

bool clearError(GError*& error) {
  if (error == nullptr) return false;
  g_error_free(error);
  error = nullptr;
  return true;
}

bool hasState(AtspiAccessible* accessible, AtspiStateType state) {
  Ref<AtspiStateSet> set(atspi_accessible_get_state_set(accessible));
  return set && atspi_state_set_contains(set.get(), state);
}

class AtspiFocusedElement : public FocusedElement {
 public:
  explicit AtspiFocusedElement(AtspiAccessible* accessible) : accessible_(accessible) {}

  std::string role() override {
    GError* error = nullptr;
    gchar* name = atspi_accessible_get_role_name(accessible_.get(), &error);
    if (clearError(error) || name == nullptr) return {};
    std::string out(name);
    g_free(name);
    return out;
  }

  bool editableState() override { return hasState(accessible_.get(), ATSPI_STATE_EDITABLE); }

  std::optional<int> caretOffset() override {
    Ref<AtspiText> text(atspi_accessible_get_text_iface(accessible_.get()));
    if (!text) return std::nullopt;
    GError* error = nullptr;
    gint offset = atspi_text_get_caret_offset(text.get(), &error);
    if (clearError(error) || offset < 0) return std::nullopt;
    return offset;
  }

  std::optional<BoundsBox> characterBox(int offset) override {
    Ref<AtspiText> text(atspi_accessible_get_text_iface(accessible_.get()));
    if (!text) return std::nullopt;
    GError* error = nullptr;
    AtspiRect* rect =
        atspi_text_get_character_extents(text.get(), offset, ATSPI_COORD_TYPE_SCREEN, &error);
    if (clearError(error) || rect == nullptr) return std::nullopt;
    BoundsBox box{static_cast<double>(rect->x), static_cast<double>(rect->y),
                  static_cast<double>(rect->width), static_cast<double>(rect->height)};
    g_free(rect);
    return box;
  }

 private:
  Ref<AtspiAccessible> accessible_;
};

}  // namespace

AccessibilityBus& AccessibilityBus::shared() {
  static AccessibilityBus bus;
  return bus;
}

bool AccessibilityBus::connect() {
  if (tried_) return connected_;
  tried_ = true;
  g_log_set_default_handler(silentLog, nullptr);
  g_log_set_writer_func(silentWriter, nullptr, nullptr);
  // Without an announced bus libdbus would auto-launch a session bus through X11; refuse.
  const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const char* direct = std::getenv("AT_SPI_BUS_ADDRESS");
  if ((session == nullptr || *session == '\0') && (direct == nullptr || *direct == '\0')) {
    return false;
  }
  if (atspi_init() < 0) return false;
  atspi_set_timeout(kTimeoutMs, kTimeoutMs);
  connected_ = true;
  return true;
}

bool AccessibilityBus::answers() {
  if (!connect()) return false;
  Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
  if (!desktop) return false;
  GError* error = nullptr;
  atspi_accessible_get_child_count(desktop.get(), &error);
  return !clearError(error);
}

std::optional<ActiveWindow> AccessibilityBus::activeWindow() {
  if (!connect()) return std::nullopt;
  Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
  if (!desktop) return std::nullopt;
  GError* error = nullptr;
  gint apps = atspi_accessible_get_child_count(desktop.get(), &error);
  if (clearError(error)) return std::nullopt;
  // An active window with a focused element wins over one without (a state another window
  // failed to drop).
  std::optional<ActiveWindow> without_focus;
  for (gint a = 0; a < apps; ++a) {
    Ref<AtspiAccessible> app(atspi_accessible_get_child_at_index(desktop.get(), a, &error));
    if (clearError(error) || !app) continue;
    // The application's cache mask stays as it is: without a running atspi event loop the
    // library reads states afresh for every query anyway, and with no caching at all its own
    // signal handlers ask the application for states while dispatching, which deadlocks on
    // the direct (peer-to-peer) connection that toolkits offer.
    gint windows = atspi_accessible_get_child_count(app.get(), &error);
    if (clearError(error)) continue;
    for (gint w = 0; w < windows; ++w) {
      Ref<AtspiAccessible> window(atspi_accessible_get_child_at_index(app.get(), w, &error));
      if (clearError(error) || !window || !hasState(window.get(), ATSPI_STATE_ACTIVE)) continue;
      ActiveWindow out;
      if (gchar* name = atspi_accessible_get_name(app.get(), &error)) {
        out.application = name;
        g_free(name);
      }
      clearError(error);
      // Breadth-first search for the focused descendant, bounded so a huge tree cannot stall.
      std::deque<Ref<AtspiAccessible>> queue;
      queue.push_back(std::move(window));
      for (int visited = 0; !queue.empty() && visited < 2000; ++visited) {
        Ref<AtspiAccessible> node = std::move(queue.front());
        queue.pop_front();
        if (hasState(node.get(), ATSPI_STATE_FOCUSED)) {
          out.focused = std::make_unique<AtspiFocusedElement>(node.release());
          return out;
        }
        gint children = atspi_accessible_get_child_count(node.get(), &error);
        if (clearError(error)) continue;
        for (gint c = 0; c < children && c < 500; ++c) {
          AtspiAccessible* child = atspi_accessible_get_child_at_index(node.get(), c, &error);
          if (clearError(error) || child == nullptr) continue;
          queue.emplace_back(child);
        }
      }
      if (!without_focus) without_focus = std::move(out);
    }
  }
  return without_focus;
}

std::unique_ptr<FocusedElement> AccessibilityBus::focusedElement() {
  auto window = activeWindow();
  return window ? std::move(window->focused) : nullptr;
}

}  // namespace platform::accessibility
