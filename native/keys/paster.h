#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/x11/clipboard.h"

namespace orvik::keys {

using platform::x11::ClipboardContents;

// What pasting needs from the desktop.
class PasteBackend {
 public:
  virtual ~PasteBackend() = default;
  // Whether keystrokes can be synthesized and the clipboard watched.
  virtual bool canPaste() = 0;
  // Every target of the current clipboard; nullopt when the owner did not answer.
  virtual std::optional<ClipboardContents> save() = 0;
  virtual bool writeText(const std::string& text, bool secret) = 0;
  virtual bool restore(const ClipboardContents& saved) = 0;
  virtual std::uint64_t changeCount() = 0;
  // Conversions of this process's clipboard contents served so far.
  virtual std::uint64_t taken() = 0;
  virtual bool sendPasteChord() = 0;
  // Lets a clipboard manager keep what this process serves before it exits.
  virtual void handOver() = 0;
};

// Pastes through the clipboard and the paste chord, then puts the earlier clipboard back.
// Main thread only.
class Paster {
 public:
  using Schedule = std::function<void(std::chrono::milliseconds, std::function<void()>)>;
  // The restore comes this long after the window took the text (so a transfer that passes
  // through a bridge, as XWayland's to a Wayland window, is not cut short by the change), and
  // not before this long after the chord. On a busy desktop the window may take the text late:
  // the restore waits for that, looking every kTakenCheck, up to kRestoreLatest after the chord.
  static constexpr std::chrono::milliseconds kRestoreDelay{300};
  static constexpr std::chrono::milliseconds kTakenCheck{20};
  static constexpr std::chrono::milliseconds kRestoreLatest{3000};

  Paster(PasteBackend& backend, Schedule schedule)
      : backend_(backend), schedule_(std::move(schedule)) {}

  // `done` runs exactly once: false at once when nothing could be pasted, else true after the
  // restore step (kRestoreDelay after the text was taken, at once when someone else wrote to
  // the clipboard, at most kRestoreLatest after the chord).
  void paste(const std::string& text, std::function<void(bool)> done);
  bool copy(const std::string& text);
  // End of input: put back the clipboard a pending paste saved, then hand it over.
  void finishBeforeExit();
  // The clipboard went away with its display: a pending paste has nothing left to restore
  // (its reply still comes).
  void dropPending() { pending_.reset(); }

  bool pending() const { return pending_.has_value(); }

 private:
  struct Pending {
    ClipboardContents saved;
    std::uint64_t count = 0;  // change count right after the latest own write
    std::uint64_t generation = 0;
    std::uint64_t taken = 0;  // conversions served before the chord went out
    std::optional<std::chrono::milliseconds> takenAt;  // since the chord, once seen
  };
  void restoreStep(std::uint64_t generation, std::function<void(bool)> done, std::chrono::milliseconds waited);

  PasteBackend& backend_;
  Schedule schedule_;
  std::optional<Pending> pending_;
  std::uint64_t generation_ = 0;
};

}  // namespace orvik::keys
