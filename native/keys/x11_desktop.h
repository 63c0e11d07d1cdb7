#pragma once

#include <memory>
#include <string>

#include "keys/main_loop.h"
#include "keys/option_watch.h"
#include "keys/paster.h"
#include "keys/request_handler.h"
#include "platform/x11/clipboard.h"
#include "platform/x11/display_connection.h"
#include "platform/x11/input_watch.h"
#include "platform/x11/key_synth.h"
#include "platform/x11/own_key_ledger.h"

namespace orvik::keys {

// The commands on an X11 desktop. Each X connection opens on first need, so a display that
// appears later is still found. A connection whose display goes away is dropped with what it
// held (the watch, clipboard ownership, a pending restore): requests are then answered as
// without a display, and the watch, once listening, is opened again when the display is back.
// Main thread only.
class X11Desktop : public Commands, private PasteBackend {
 public:
  using Emit = std::function<void(const nlohmann::json&)>;
  X11Desktop(MainLoop& loop, Emit emit);
  ~X11Desktop() override;

  // Opens what can be opened now, so the clipboard is served from the start.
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
  platform::x11::InputWatch* inputWatch();
  platform::x11::KeySynth* keySynth();
  platform::x11::Clipboard* clipboard();
  platform::x11::DisplayConnection* queries();
  bool startWatch();
  void scheduleQuarterTick();

  // Reads every open connection without waiting and drops those whose server went away (the
  // sources post it; every command runs it first, so none answers from a dead connection).
  void checkConnections();
  void dropLost();
  // While listening without a watch: tries the display again every second.
  void retryWatch();

  // PasteBackend
  bool canPaste() override;
  std::optional<ClipboardContents> save() override;
  bool writeText(const std::string& text, bool secret) override;
  bool restore(const ClipboardContents& saved) override;
  std::uint64_t changeCount() override;
  bool sendPasteChord() override;
  void handOver() override;

  MainLoop& loop_;
  Emit emit_;
  platform::x11::OwnKeyLedger ledger_;
  std::unique_ptr<platform::x11::InputWatch> watch_;
  std::unique_ptr<platform::x11::KeySynth> synth_;
  std::unique_ptr<platform::x11::Clipboard> clipboard_;
  std::unique_ptr<platform::x11::DisplayConnection> queries_;
  int watch_source_ = 0, synth_source_ = 0, clipboard_source_ = 0, queries_source_ = 0;
  bool retry_scheduled_ = false;
  std::function<void()> quarter_tick_;
  OptionWatch option_;
  Paster paster_;
};

}  // namespace orvik::keys
