#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "keys/device_key_watch.h"
#include "keys/main_loop.h"
#include "keys/option_watch.h"
#include "keys/paster.h"
#include "keys/request_handler.h"
#include "platform/portal/remote_desktop_keyboard.h"
#include "platform/x11/clipboard.h"
#include "platform/x11/display_connection.h"
#include "platform/x11/input_watch.h"
#include "platform/x11/key_synth.h"
#include "platform/x11/own_key_ledger.h"

namespace orvik::keys {

// What the program learns about its session at start.
struct DesktopSettings {
  // A Wayland session (WAYLAND_DISPLAY set, or XDG_SESSION_TYPE=wayland): X11 sees only the
  // XWayland windows there.
  bool wayland = false;
  // DISPLAY as given; empty when unset.
  std::string display;
  // The kernel's input devices: ORVIK_INPUT_DIR, else /dev/input.
  std::filesystem::path inputFolder = platform::evdev::InputDevices::kDefaultFolder;
  // Where the desktop portal's restore token is kept.
  std::filesystem::path portalTokenFile;

  static DesktopSettings fromEnvironment();
};

// The commands on the desktop. The watched key is heard through the kernel's input devices
// when this user can read a keyboard there, else through X11. Paste types its chord through
// X11 into X11 windows; on a Wayland session a Wayland window gets it through the desktop
// portal's remote-desktop keyboard, once the user has allowed it ("ask"). The clipboard is
// X11's, which XWayland shares with Wayland windows. Where something cannot work (no display,
// a key heard only in X11 windows, no way into a Wayland window), the answers say so and one
// line on standard error says why and what to do, once for each reason.
//
// Each X connection opens on first need, so a display that appears later is still found. A
// connection whose display goes away is dropped with what it held (the watch, clipboard
// ownership, a pending restore): requests are then answered as without a display, and the
// watch, once listening, is opened again when the display is back. Main thread only.
class Desktop : public Commands, private PasteBackend {
 public:
  using Emit = std::function<void(const nlohmann::json&)>;
  // Writes one line on standard error.
  using Tell = std::function<void(const std::string&)>;
  Desktop(MainLoop& loop, DesktopSettings settings, Emit emit, Tell tell);
  ~Desktop() override;

  // Opens what can be opened now, so the clipboard is served from the start, and says once
  // when no display can be opened.
  void openAll();
  void finishBeforeExit();

  bool listen(const std::string& which) override;
  bool keysAccess() override;
  bool pasteAccess() override;
  void ask(const std::string& what) override;
  nlohmann::json where() override;
  void paste(const std::string& text, std::function<void(bool)> done) override;
  bool copy(const std::string& text) override;

 private:
  enum class ChordRoute { x11, portal };

  platform::x11::InputWatch* inputWatch();
  platform::x11::KeySynth* keySynth();
  platform::x11::Clipboard* clipboard();
  platform::x11::DisplayConnection* queries();
  // The device watch when a keyboard can be read (or the watch already runs), else nullptr.
  DeviceKeyWatch* deviceWatch();
  bool startWatching();
  bool startWatch();
  void scheduleQuarterTick();
  // An X window has the focus (always assumed on an X11 session).
  bool xWindowFocused();

  // Reads every open connection without waiting and drops those whose server went away (the
  // sources post it; every command runs it first, so none answers from a dead connection).
  void checkConnections();
  void dropLost();
  // While listening without a watch: tries the display again every second.
  void retryWatch();

  // One line on standard error for each reason, the first time it holds.
  void tellOnce(const std::string& line);
  void tellNoDisplay();
  void tellKeysOnlyInX();
  // `now`: for a paste that fails now, also while the portal is still being set up.
  void tellNoWayIntoWayland(bool now);

  // PasteBackend
  bool canPaste() override;
  std::optional<ClipboardContents> save() override;
  bool writeText(const std::string& text, bool secret) override;
  bool restore(const ClipboardContents& saved) override;
  std::uint64_t changeCount() override;
  std::uint64_t taken() override;
  bool sendPasteChord() override;
  void handOver() override;

  MainLoop& loop_;
  DesktopSettings settings_;
  Emit emit_;
  Tell tell_;
  std::set<std::string> told_;
  platform::x11::OwnKeyLedger ledger_;
  std::unique_ptr<platform::x11::InputWatch> watch_;
  std::unique_ptr<platform::x11::KeySynth> synth_;
  std::unique_ptr<platform::x11::Clipboard> clipboard_;
  std::unique_ptr<platform::x11::DisplayConnection> queries_;
  std::unique_ptr<DeviceKeyWatch> devices_;
  std::unique_ptr<platform::portal::RemoteDesktopKeyboard> portal_;
  int watch_source_ = 0, synth_source_ = 0, clipboard_source_ = 0, queries_source_ = 0;
  bool retry_scheduled_ = false;
  ChordRoute route_ = ChordRoute::x11;
  std::function<void()> quarter_tick_;
  OptionWatch option_;
  Paster paster_;
};

}  // namespace orvik::keys
