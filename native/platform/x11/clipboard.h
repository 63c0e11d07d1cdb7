#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/x11/display_connection.h"

namespace platform::x11 {

// One target of a selection as its owner served it. Format-32 data is kept as Xlib hands it
// over (an array of longs), which is also what it takes back.
struct ClipboardTarget {
  std::string name;
  std::string type;
  int format = 8;
  std::string data;
};
using ClipboardContents = std::vector<ClipboardTarget>;

// The CLIPBOARD selection. Writing makes this process the owner, serving the stored targets
// (large ones with INCR) plus TARGETS and TIMESTAMP; reading asks the current owner for every
// target it offers. The change counter advances with every owner change that XFixes reports.
class Clipboard {
 public:
  // nullptr when the display does not open or lacks XFIXES.
  static std::unique_ptr<Clipboard> open(const std::string& display_name);
  ~Clipboard();

  int fd() const { return connection_->fd(); }
  // Serves requests and notices that have arrived; call when fd() is readable and after other work.
  void dispatch();

  // Every readable target of the current owner (empty when there is no owner); nullopt when the
  // owner did not answer for its target list within the budget.
  std::optional<ClipboardContents> read(std::chrono::milliseconds budget);

  // Owns the clipboard with UTF-8 text under the usual text targets; `secret` adds the
  // clipboard-manager hint that keeps it out of histories. False when ownership was not taken.
  bool writeText(const std::string& utf8, bool secret);
  // Owns the clipboard serving exactly these targets; empty contents give up ownership so
  // the clipboard is empty. False when ownership was not taken.
  bool write(ClipboardContents contents);

  // Owner changes seen so far, this process's own included (pending notices are drained first).
  std::uint64_t changeCount();
  // Conversions of the owned contents served so far (pending requests are served first): a
  // window that pastes takes the text through one. The target list, the time stamp and the
  // history hint are no contents.
  std::uint64_t taken();
  bool owned() const { return owned_; }
  // The server went away: ownership, transfers and the change count went with it.
  bool lost() const { return connection_->lost(); }

  // Asks a running clipboard manager to keep a copy of what this process owns, serving its
  // requests until it answers or the budget runs out. False when there is nothing to hand over
  // or no manager took it.
  bool handOverToManager(std::chrono::milliseconds budget);

  // Above this size a target is sent in INCR chunks of this size.
  std::size_t incrChunkSize() const { return chunk_size_; }

 private:
  Clipboard(std::unique_ptr<DisplayConnection> connection, int xfixes_event_base);

  struct Read {
    Atom target = 0;
    bool waiting = false;
    bool ok = false;
    bool incr = false;
    Atom type = 0;
    int format = 8;
    std::string data;
  };
  struct Transfer {
    std::shared_ptr<const ClipboardTarget> target;
    Atom type = 0;
    std::size_t offset = 0;
    std::chrono::steady_clock::time_point last;
  };

  void handleEvent(XEvent& event);
  void serve(const XSelectionRequestEvent& request);
  bool serveTarget(Window requestor, Atom property, Atom target);
  void continueTransfer(Window requestor, Atom property);
  void takeChunk(Read& read, bool first);
  bool pumpUntil(const std::function<bool()>& done,
                 std::chrono::steady_clock::time_point deadline);
  bool convert(Atom selection, Atom target, Read& out,
               std::chrono::steady_clock::time_point deadline);
  Time serverTime();
  bool own(ClipboardContents contents);
  std::string atomName(Atom atom);
  static std::size_t bytesPerItem(int format);

  std::unique_ptr<DisplayConnection> connection_;
  int xfixes_event_base_;
  Window window_ = 0;
  Atom clipboard_, targets_, timestamp_, incr_, multiple_, utf8_, atom_pair_, property_,
      stamp_property_, manager_, save_targets_;
  std::size_t chunk_size_;

  bool owned_ = false;
  Time owned_time_ = CurrentTime;
  std::vector<std::shared_ptr<const ClipboardTarget>> content_;
  std::map<std::pair<Window, Atom>, Transfer> transfers_;
  std::uint64_t change_count_ = 0;
  std::uint64_t taken_ = 0;

  Read read_;
  std::optional<Time> stamp_;
  bool manager_answered_ = false;
  bool manager_ok_ = false;
};

}  // namespace platform::x11
