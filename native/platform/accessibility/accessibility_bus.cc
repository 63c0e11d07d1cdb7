#include "platform/accessibility/accessibility_bus.h"

#include <atspi/atspi.h>

#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <deque>

#include "platform/procinfo/process_table.h"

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

using Clock = std::chrono::steady_clock;

// On a busy desktop an application may take longer than the time-out to answer. A call that
// ran into the time-out is made again while the application gets on with its work (it is
// runnable, or used processor time meanwhile), until kPatience after the query began; a stopped
// application, or one that does nothing with the request, is given up on at once.
class Patience {
 public:
  Patience(pid_t pid, Clock::time_point deadline) : pid_(pid), deadline_(deadline) {}

  // Runs `call` (whose result tests false when it failed) until it answers, or it fails for
  // another reason than a slow application.
  template <typename Call>
  auto ask(Call&& call) {
    for (;;) {
      const auto started = Clock::now();
      const auto before = progress();
      auto result = call();
      if (result || !slowButWorking(started, before)) return result;
    }
  }

 private:
  static constexpr auto kTimedOut = std::chrono::milliseconds(AccessibilityBus::kTimeoutMs * 9 / 10);

  std::optional<procinfo::ProcessProgress> progress() const {
    if (pid_ <= 0) return std::nullopt;
    static const procinfo::ProcessTable table;
    return table.progress(pid_);
  }

  bool slowButWorking(Clock::time_point started, const std::optional<procinfo::ProcessProgress>& before) const {
    const auto now = Clock::now();
    if (now - started < kTimedOut || now >= deadline_ || !before) return false;
    const auto after = progress();
    if (!after) return false;
    return after->state == 'R' || after->cpuTimeNanoseconds > before->cpuTimeNanoseconds;
  }

  pid_t pid_;
  Clock::time_point deadline_;
};

// nullopt when the state set could not be read.
std::optional<bool> stateOf(AtspiAccessible* accessible, AtspiStateType state) {
  Ref<AtspiStateSet> set(atspi_accessible_get_state_set(accessible));
  if (!set) return std::nullopt;
  return atspi_state_set_contains(set.get(), state) != FALSE;
}

bool hasState(Patience& patience, AtspiAccessible* accessible, AtspiStateType state) {
  return patience.ask([&] { return stateOf(accessible, state); }).value_or(false);
}

std::optional<int> childCount(Patience& patience, AtspiAccessible* accessible) {
  return patience.ask([&]() -> std::optional<int> {
    GError* error = nullptr;
    gint count = atspi_accessible_get_child_count(accessible, &error);
    if (clearError(error) || count < 0) return std::nullopt;
    return count;
  });
}

Ref<AtspiAccessible> childAt(Patience& patience, AtspiAccessible* accessible, int index) {
  return patience.ask([&] {
    GError* error = nullptr;
    Ref<AtspiAccessible> child(atspi_accessible_get_child_at_index(accessible, index, &error));
    if (clearError(error)) child.reset();
    return child;
  });
}

class AtspiFocusedElement : public FocusedElement {
 public:
  AtspiFocusedElement(AtspiAccessible* accessible, Patience patience)
      : accessible_(accessible), patience_(patience) {}

  std::string role() override {
    return patience_
        .ask([&]() -> std::optional<std::string> {
          GError* error = nullptr;
          gchar* name = atspi_accessible_get_role_name(accessible_.get(), &error);
          if (clearError(error) || name == nullptr) return std::nullopt;
          std::string out(name);
          g_free(name);
          return out;
        })
        .value_or("");
  }

  bool editableState() override { return hasState(patience_, accessible_.get(), ATSPI_STATE_EDITABLE); }

  std::optional<int> caretOffset() override {
    Ref<AtspiText> text = textInterface();
    if (!text) return std::nullopt;
    return patience_.ask([&]() -> std::optional<int> {
      GError* error = nullptr;
      gint offset = atspi_text_get_caret_offset(text.get(), &error);
      if (clearError(error) || offset < 0) return std::nullopt;
      return offset;
    });
  }

  std::optional<BoundsBox> characterBox(int offset) override {
    Ref<AtspiText> text = textInterface();
    if (!text) return std::nullopt;
    return patience_.ask([&]() -> std::optional<BoundsBox> {
      GError* error = nullptr;
      AtspiRect* rect =
          atspi_text_get_character_extents(text.get(), offset, ATSPI_COORD_TYPE_SCREEN, &error);
      if (clearError(error) || rect == nullptr) return std::nullopt;
      BoundsBox box{static_cast<double>(rect->x), static_cast<double>(rect->y),
                    static_cast<double>(rect->width), static_cast<double>(rect->height)};
      g_free(rect);
      return box;
    });
  }

 private:
  // The interface list may have to be asked of the application.
  Ref<AtspiText> textInterface() {
    return patience_.ask([&] { return Ref<AtspiText>(atspi_accessible_get_text_iface(accessible_.get())); });
  }

  Ref<AtspiAccessible> accessible_;
  Patience patience_;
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
  const auto deadline = Clock::now() + kPatience;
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
    // The bus daemon knows the process behind the application, whatever the application does.
    const pid_t pid = static_cast<pid_t>(atspi_accessible_get_process_id(app.get(), &error));
    Patience patience(clearError(error) ? 0 : pid, deadline);
    // The application's cache mask stays as it is: without a running atspi event loop the
    // library reads states afresh for every query anyway, and with no caching at all its own
    // signal handlers ask the application for states while dispatching, which deadlocks on
    // the direct (peer-to-peer) connection that toolkits offer.
    auto windows = childCount(patience, app.get());
    if (!windows) continue;
    for (gint w = 0; w < *windows; ++w) {
      Ref<AtspiAccessible> window = childAt(patience, app.get(), w);
      if (!window || !hasState(patience, window.get(), ATSPI_STATE_ACTIVE)) continue;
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
        if (hasState(patience, node.get(), ATSPI_STATE_FOCUSED)) {
          out.focused = std::make_unique<AtspiFocusedElement>(node.release(), patience);
          return out;
        }
        auto children = childCount(patience, node.get());
        if (!children) continue;
        for (gint c = 0; c < *children && c < 500; ++c) {
          if (Ref<AtspiAccessible> child = childAt(patience, node.get(), c)) queue.push_back(std::move(child));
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
