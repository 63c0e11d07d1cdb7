#include "keys/desktop.h"

#include <X11/keysym.h>
#include <linux/input-event-codes.h>

#include <cstdlib>

#include "keys/where_query.h"
#include "platform/accessibility/accessibility_bus.h"
#include "platform/base/paths.h"
#include "platform/x11/active_window.h"

namespace orvik::keys {
namespace {

constexpr std::chrono::milliseconds kClipboardReadBudget{1000};
constexpr std::chrono::milliseconds kHandOverBudget{1000};
constexpr std::chrono::milliseconds kWatchRetry{1000};

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

DesktopSettings DesktopSettings::fromEnvironment() {
  DesktopSettings settings;
  settings.wayland = !environment("WAYLAND_DISPLAY").empty() || environment("XDG_SESSION_TYPE") == "wayland";
  settings.display = environment("DISPLAY");
  if (std::string folder = environment("ORVIK_INPUT_DIR"); !folder.empty()) settings.inputFolder = folder;
  settings.portalTokenFile = platform::applicationSupportDirectory() / "orvik" / "remote-desktop-token";
  return settings;
}

Desktop::Desktop(MainLoop& loop, DesktopSettings settings, Emit emit, Tell tell)
    : loop_(loop),
      settings_(std::move(settings)),
      emit_(std::move(emit)),
      tell_(std::move(tell)),
      option_(OptionWatch::Hooks{
          [this] { return startWatching(); },
          [this] {
            if (devices_ && devices_->started()) return devices_->altUp();
            return watch_ == nullptr || watch_->altUp();
          },
          [this](std::function<void()> tick) {
            quarter_tick_ = std::move(tick);
            scheduleQuarterTick();
          },
          [this](const char* kind) { emit_({{"ev", kind}}); }}),
      paster_(*this, [this](std::chrono::milliseconds delay, std::function<void()> task) {
        loop_.postAfter(delay, std::move(task));
      }) {}

Desktop::~Desktop() = default;

void Desktop::scheduleQuarterTick() {
  loop_.postAfter(std::chrono::milliseconds(250), [this] {
    quarter_tick_();
    scheduleQuarterTick();
  });
}

void Desktop::openAll() {
  inputWatch();
  keySynth();
  clipboard();
  if (!queries()) tellNoDisplay();
  if (settings_.wayland) {
    portal_ = platform::portal::RemoteDesktopKeyboard::open(
        {settings_.portalTokenFile}, [this](std::function<void()> task) { loop_.post(std::move(task)); });
    // Allowed before: the session comes back without asking.
    if (portal_ && portal_->hasRestoreToken()) portal_->start();
  }
}

void Desktop::tellOnce(const std::string& line) {
  if (told_.insert(line).second) tell_(line);
}

void Desktop::tellNoDisplay() {
  if (settings_.display.empty()) {
    tellOnce("orvik-keys: no X display could be opened (DISPLAY is not set), so paste, copy and the "
             "focused window are not available: run orvik-keys inside the desktop session, or set "
             "DISPLAY to its display (for example DISPLAY=:0)");
  } else {
    tellOnce("orvik-keys: no X display could be opened at DISPLAY=" + settings_.display +
             ", so paste, copy and the focused window are not available: check that its X server "
             "(XWayland on a Wayland session) runs and that XAUTHORITY lets this user in");
  }
}

void Desktop::tellKeysOnlyInX() {
  const std::string where = watch_ ? "the key is heard only while an X11 window has the focus"
                                   : "the key cannot be heard";
  const std::string why = devices_ && devices_->unreadable() > 0
                              ? "this user cannot read the keyboards in " + devices_->folder().string()
                              : "no keyboard can be read in " + settings_.inputFolder.string();
  tellOnce("orvik-keys: on this Wayland session " + where + ": " + why +
           "; add the user to the \"input\" group (sudo usermod -aG input $USER) and log in again");
}

void Desktop::tellNoWayIntoWayland(bool now) {
  const std::string head = "orvik-keys: paste cannot reach the focused Wayland window";
  using State = platform::portal::RemoteDesktopKeyboard::State;
  if (!portal_) {
    return tellOnce(head + ": X11 key presses reach only X11 windows, and no D-Bus session bus is "
                           "announced (DBUS_SESSION_BUS_ADDRESS) to ask the desktop portal for a "
                           "keyboard; run orvik-keys inside the desktop session");
  }
  switch (portal_->state()) {
    case State::absent:
      return tellOnce(head + ": X11 key presses reach only X11 windows, and " + portal_->absentReason() +
                      "; a desktop portal backend with remote desktop (xdg-desktop-portal-gnome or "
                      "xdg-desktop-portal-kde) provides it");
    case State::probing:
    case State::starting:
      if (now) tellOnce(head + " yet: the desktop portal's keyboard is still being set up");
      return;
    case State::offered:
      return tellOnce(head + " until the user allows keyboard control through the desktop portal: "
                             "send {\"do\":\"ask\"} to ask once");
    case State::refused:
      return tellOnce(head + ": the user did not allow keyboard control through the desktop "
                             "portal; send {\"do\":\"ask\"} to ask again");
    case State::started:
      return;
  }
}

platform::x11::InputWatch* Desktop::inputWatch() {
  if (!watch_) {
    watch_ = platform::x11::InputWatch::open({}, &ledger_);
    if (!watch_) return nullptr;
    watch_source_ = loop_.addSource(watch_->fd(), [this] {
      if (!watch_) return;
      watch_->dispatch();
      if (watch_->lost()) loop_.post([this] { checkConnections(); });
    });
    if (option_.listening() && !(devices_ && devices_->started())) startWatch();
  }
  return watch_.get();
}

DeviceKeyWatch* Desktop::deviceWatch() {
  if (!devices_) devices_ = std::make_unique<DeviceKeyWatch>(settings_.inputFolder);
  // Once it runs it stays: keyboards plugged in later are found by it.
  if (devices_->started() || devices_->keyboardReadable()) return devices_.get();
  return nullptr;
}

bool Desktop::startWatching() {
  if (DeviceKeyWatch* devices = deviceWatch()) {
    // The layout's Alt wherever the display describes the devices' keys; read again on every
    // "listen", as the layout may have changed.
    std::optional<std::array<platform::x11::KeyRole, 256>> x_roles;
    if (auto* connection = queries()) x_roles = platform::x11::kernelOrderedKeyRoles(connection->get());
    devices->setRoles(deviceRoles(x_roles));
    if (!devices->started()) {
      devices->start([this](const platform::x11::InputEvent& e) { option_.heard(e); });
      loop_.addSource(devices->fd(), [this] { devices_->dispatch(); });
    }
    return true;
  }
  return inputWatch() != nullptr && startWatch();
}

bool Desktop::startWatch() {
  return watch_->started() ||
         watch_->start([this](const platform::x11::InputEvent& e) { option_.heard(e); });
}

platform::x11::KeySynth* Desktop::keySynth() {
  if (!synth_) {
    synth_ = platform::x11::KeySynth::open({}, &ledger_);
    if (!synth_) return nullptr;
    synth_source_ = loop_.addSource(synth_->fd(), [this] {
      if (synth_ && synth_->poll()) loop_.post([this] { checkConnections(); });
    });
  }
  return synth_.get();
}

platform::x11::Clipboard* Desktop::clipboard() {
  if (!clipboard_) {
    clipboard_ = platform::x11::Clipboard::open({});
    if (!clipboard_) return nullptr;
    clipboard_source_ = loop_.addSource(clipboard_->fd(), [this] {
      if (!clipboard_) return;
      clipboard_->dispatch();
      if (clipboard_->lost()) loop_.post([this] { checkConnections(); });
    });
  }
  return clipboard_.get();
}

platform::x11::DisplayConnection* Desktop::queries() {
  if (!queries_) {
    queries_ = platform::x11::DisplayConnection::open();
    if (!queries_) return nullptr;
    queries_source_ = loop_.addSource(queries_->fd(), [this] {
      if (queries_ && queries_->poll()) loop_.post([this] { checkConnections(); });
    });
  }
  return queries_.get();
}

bool Desktop::xWindowFocused() {
  if (!settings_.wayland) return true;
  auto* connection = queries();
  return connection != nullptr && platform::x11::hasFocusedWindow(*connection);
}

void Desktop::checkConnections() {
  // All connections go to one display: when one finds it gone, the others are read at once
  // rather than when next used.
  if (watch_) watch_->dispatch();
  if (synth_) synth_->poll();
  if (clipboard_) clipboard_->dispatch();
  if (queries_) queries_->poll();
  dropLost();
}

void Desktop::dropLost() {
  if (watch_ && watch_->lost()) {
    loop_.removeSource(watch_source_);
    watch_.reset();  // a held key gets its "up" from the next release check
  }
  if (synth_ && synth_->lost()) {
    loop_.removeSource(synth_source_);
    synth_.reset();
  }
  if (clipboard_ && clipboard_->lost()) {
    loop_.removeSource(clipboard_source_);
    clipboard_.reset();
    paster_.dropPending();
  }
  if (queries_ && queries_->lost()) {
    loop_.removeSource(queries_source_);
    queries_.reset();
  }
  retryWatch();
}

void Desktop::retryWatch() {
  if (retry_scheduled_ || watch_ || !option_.listening() || (devices_ && devices_->started())) return;
  retry_scheduled_ = true;
  loop_.postAfter(kWatchRetry, [this] {
    retry_scheduled_ = false;
    checkConnections();
    if (!watch_ && option_.listening()) inputWatch();
    retryWatch();
  });
}

bool Desktop::listen(const std::string& which) {
  checkConnections();
  const bool running = option_.listen(which);
  if (devices_ && devices_->started()) return running;
  // The X11 watch runs for the X11 windows, but the key is not heard in the others.
  if (settings_.wayland) {
    tellKeysOnlyInX();
    return false;
  }
  return running;
}

bool Desktop::keysAccess() {
  checkConnections();
  if (deviceWatch()) return true;
  const bool x11 = inputWatch() != nullptr;
  if (settings_.wayland) {
    tellKeysOnlyInX();
    return false;
  }
  return x11;
}

bool Desktop::pasteAccess() {
  checkConnections();
  if (!settings_.wayland) return keySynth() != nullptr && clipboard() != nullptr;
  // What holds for every window of the session: Wayland windows take the chord only through
  // the portal.
  using State = platform::portal::RemoteDesktopKeyboard::State;
  const bool portal = portal_ && portal_->state() == State::started;
  if (!portal) tellNoWayIntoWayland(false);
  return clipboard() != nullptr && portal;
}

// On X11 there is no permission to request: the answer is read through "access". On Wayland
// the portal asks the user for keyboard control; reading the input devices is a group
// membership no program can ask for.
void Desktop::ask(const std::string& what) {
  if (!settings_.wayland) return;
  if (what == "keys") {
    if (!deviceWatch()) tellKeysOnlyInX();
    return;
  }
  if (!portal_) return tellNoWayIntoWayland(false);
  portal_->start([this](bool ok) {
    if (!ok) tellNoWayIntoWayland(false);
  });
}

nlohmann::json Desktop::where() {
  checkConnections();
  auto& bus = platform::accessibility::AccessibilityBus::shared();
  if (!xWindowFocused()) {
    if (!bus.answers()) return whereWithoutX11Window(std::nullopt);
    return whereWithoutX11Window(bus.activeWindow());
  }
  std::optional<platform::x11::ActiveWindow> active;
  if (auto* connection = queries()) active = platform::x11::activeWindow(*connection);
  bool answers = bus.answers();
  std::unique_ptr<platform::accessibility::FocusedElement> focused;
  if (answers) focused = bus.focusedElement();
  return whereObject(active, answers, focused.get());
}

void Desktop::paste(const std::string& text, std::function<void(bool)> done) {
  checkConnections();
  route_ = ChordRoute::x11;
  if (!clipboard()) tellNoDisplay();
  if (!xWindowFocused()) {
    using State = platform::portal::RemoteDesktopKeyboard::State;
    if (!portal_ || portal_->state() != State::started) {
      tellNoWayIntoWayland(true);
      done(false);
      return;
    }
    route_ = ChordRoute::portal;
  }
  paster_.paste(text, std::move(done));
}

bool Desktop::copy(const std::string& text) {
  checkConnections();
  return clipboard() && paster_.copy(text);
}

void Desktop::finishBeforeExit() {
  checkConnections();
  if (clipboard_) paster_.finishBeforeExit();
}

bool Desktop::canPaste() {
  if (route_ == ChordRoute::portal) return clipboard() != nullptr;
  return keySynth() != nullptr && clipboard() != nullptr;
}

std::optional<ClipboardContents> Desktop::save() {
  if (!clipboard_) return std::nullopt;
  return clipboard_->read(kClipboardReadBudget);
}

bool Desktop::writeText(const std::string& text, bool secret) {
  return clipboard_ && clipboard_->writeText(text, secret);
}

bool Desktop::restore(const ClipboardContents& saved) { return clipboard_ && clipboard_->write(saved); }

std::uint64_t Desktop::changeCount() { return clipboard_ ? clipboard_->changeCount() : 0; }

std::uint64_t Desktop::taken() { return clipboard_ ? clipboard_->taken() : 0; }

bool Desktop::sendPasteChord() {
  if (route_ == ChordRoute::x11) return synth_ && synth_->sendPasteChord();
  // Control+V by symbol, so the layout's own V is typed; key codes where the portal takes no
  // symbols.
  portal_->key(XK_Control_L, KEY_LEFTCTRL, true);
  portal_->key(XK_v, KEY_V, true);
  portal_->key(XK_v, KEY_V, false);
  portal_->key(XK_Control_L, KEY_LEFTCTRL, false);
  return true;
}

void Desktop::handOver() {
  if (clipboard_) clipboard_->handOverToManager(kHandOverBudget);
}

}  // namespace orvik::keys
