#include "platform/x11/clipboard.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <algorithm>
#include <climits>
#include <set>

namespace platform::x11 {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The target that asks clipboard histories to skip the contents.
constexpr const char* kHistoryHint = "x-kde-passwordManagerHint";

// STRING is Latin-1; characters outside it become "?".
std::string utf8ToLatin1(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    unsigned long cp = 0;
    std::size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F, len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F, len = 3;
    } else {
      cp = c & 0x07, len = 4;
    }
    for (std::size_t k = 1; k < len && i + k < text.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    out.push_back(cp <= 0xFF ? static_cast<char>(cp) : '?');
    i += len;
  }
  return out;
}

// Targets that describe the selection rather than hold its data; never saved.
bool isMetaTarget(const std::string& name) {
  static const std::set<std::string> meta = {
      "TARGETS", "TIMESTAMP", "MULTIPLE", "DELETE", "INSERT_SELECTION", "INSERT_PROPERTY",
      "SAVE_TARGETS", "_GTK_SAVE_TARGETS"};
  return meta.count(name) != 0;
}

}  // namespace

std::unique_ptr<Clipboard> Clipboard::open(const std::string& display_name) {
  auto connection = DisplayConnection::open(display_name);
  if (!connection) return nullptr;
  int event_base = 0, error_base = 0;
  if (!XFixesQueryExtension(connection->get(), &event_base, &error_base)) return nullptr;
  return std::unique_ptr<Clipboard>(new Clipboard(std::move(connection), event_base));
}

Clipboard::Clipboard(std::unique_ptr<DisplayConnection> connection, int xfixes_event_base)
    : connection_(std::move(connection)), xfixes_event_base_(xfixes_event_base) {
  Display* d = connection_->get();
  window_ = XCreateSimpleWindow(d, connection_->root(), -10, -10, 1, 1, 0, 0, 0);
  XSelectInput(d, window_, PropertyChangeMask);
  clipboard_ = connection_->atom("CLIPBOARD");
  targets_ = connection_->atom("TARGETS");
  timestamp_ = connection_->atom("TIMESTAMP");
  incr_ = connection_->atom("INCR");
  multiple_ = connection_->atom("MULTIPLE");
  utf8_ = connection_->atom("UTF8_STRING");
  atom_pair_ = connection_->atom("ATOM_PAIR");
  property_ = connection_->atom("ORVIK_CLIPBOARD");
  stamp_property_ = connection_->atom("ORVIK_TIMESTAMP");
  manager_ = connection_->atom("CLIPBOARD_MANAGER");
  save_targets_ = connection_->atom("SAVE_TARGETS");
  long max_request = XExtendedMaxRequestSize(d);
  if (max_request == 0) max_request = XMaxRequestSize(d);
  std::size_t limit = static_cast<std::size_t>(max_request) * 4 - 1024;
  chunk_size_ = std::min<std::size_t>(limit, 256 * 1024);
  XFixesSelectSelectionInput(d, connection_->root(), clipboard_,
                             XFixesSetSelectionOwnerNotifyMask |
                                 XFixesSelectionWindowDestroyNotifyMask |
                                 XFixesSelectionClientCloseNotifyMask);
  XSync(d, False);
}

Clipboard::~Clipboard() { XDestroyWindow(connection_->get(), window_); }

std::size_t Clipboard::bytesPerItem(int format) {
  return format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
}

std::string Clipboard::atomName(Atom atom) {
  if (atom == None) return {};
  char* name = XGetAtomName(connection_->get(), atom);
  if (name == nullptr) return {};
  std::string out(name);
  XFree(name);
  return out;
}

void Clipboard::dispatch() {
  Display* d = connection_->get();
  while (XPending(d) > 0) {
    XEvent event;
    XNextEvent(d, &event);
    handleEvent(event);
  }
  // A requestor that vanished mid-transfer never deletes its property again.
  auto now = SteadyClock::now();
  for (auto it = transfers_.begin(); it != transfers_.end();) {
    it = (now - it->second.last > std::chrono::seconds(10)) ? transfers_.erase(it) : std::next(it);
  }
}

void Clipboard::handleEvent(XEvent& event) {
  if (event.type == xfixes_event_base_ + XFixesSelectionNotify) {
    ++change_count_;
    return;
  }
  switch (event.type) {
    case SelectionRequest:
      serve(event.xselectionrequest);
      break;
    case SelectionClear:
      if (event.xselectionclear.selection == clipboard_ &&
          event.xselectionclear.window == window_) {
        owned_ = false;
        content_.clear();
      }
      break;
    case SelectionNotify: {
      const XSelectionEvent& notify = event.xselection;
      if (notify.requestor != window_) break;
      if (notify.selection == manager_ && notify.target == save_targets_) {
        manager_answered_ = true;
        manager_ok_ = notify.property != None;
        break;
      }
      if (!read_.waiting || notify.target != read_.target) break;
      if (notify.property == None) {
        read_.waiting = false;
        read_.ok = false;
      } else {
        takeChunk(read_, true);
      }
      break;
    }
    case PropertyNotify: {
      const XPropertyEvent& prop = event.xproperty;
      if (prop.window == window_) {
        if (prop.atom == stamp_property_ && prop.state == PropertyNewValue) stamp_ = prop.time;
        if (prop.atom == property_ && prop.state == PropertyNewValue && read_.waiting &&
            read_.incr) {
          takeChunk(read_, false);
        }
      } else if (prop.state == PropertyDelete) {
        continueTransfer(prop.window, prop.atom);
      }
      break;
    }
    default:
      break;
  }
}

void Clipboard::takeChunk(Read& read, bool first) {
  Display* d = connection_->get();
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* bytes = nullptr;
  if (XGetWindowProperty(d, window_, property_, 0, LONG_MAX / 4, True, AnyPropertyType, &type,
                         &format, &count, &after, &bytes) != Success) {
    read.waiting = false;
    read.ok = false;
    return;
  }
  std::string chunk;
  if (bytes != nullptr) {
    chunk.assign(reinterpret_cast<const char*>(bytes), count * bytesPerItem(format));
    XFree(bytes);
  }
  if (first && type == incr_) {
    // The owner starts sending once the property is gone (deleted above).
    read.incr = true;
    read.data.clear();
    return;
  }
  if (first) {
    read.type = type;
    read.format = format == 0 ? 8 : format;
    read.data = std::move(chunk);
    read.ok = type != None;
    read.waiting = false;
    return;
  }
  // INCR: a zero-length chunk ends the transfer.
  if (count == 0) {
    read.ok = true;
    read.waiting = false;
    return;
  }
  read.type = type;
  read.format = format;
  read.data += chunk;
}

bool Clipboard::pumpUntil(const std::function<bool()>& done, SteadyClock::time_point deadline) {
  Display* d = connection_->get();
  while (!done()) {
    // A closed connection stays readable and never answers.
    if (connection_->lost()) return false;
    while (!done() && XPending(d) > 0) {
      XEvent event;
      XNextEvent(d, &event);
      handleEvent(event);
    }
    if (done()) break;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    if (left.count() <= 0) return false;
    pollfd pfd{connection_->fd(), POLLIN, 0};
    poll(&pfd, 1, static_cast<int>(left.count()) + 1);
  }
  return true;
}

bool Clipboard::convert(Atom selection, Atom target, Read& out,
                        SteadyClock::time_point deadline) {
  Display* d = connection_->get();
  XDeleteProperty(d, window_, property_);
  read_ = Read{};
  read_.target = target;
  read_.waiting = true;
  XConvertSelection(d, selection, target, property_, window_, CurrentTime);
  bool finished = pumpUntil([this] { return !read_.waiting; }, deadline);
  read_.waiting = false;
  out = std::move(read_);
  read_ = Read{};
  return finished && out.ok;
}

std::optional<ClipboardContents> Clipboard::read(std::chrono::milliseconds budget) {
  Display* d = connection_->get();
  auto deadline = SteadyClock::now() + budget;
  if (owned_) {
    ClipboardContents copy;
    for (const auto& target : content_) copy.push_back(*target);
    return copy;
  }
  if (XGetSelectionOwner(d, clipboard_) == None) return ClipboardContents{};
  Read list;
  if (!convert(clipboard_, targets_, list, deadline) || list.format != 32) return std::nullopt;
  std::vector<Atom> atoms;
  const auto* items = reinterpret_cast<const long*>(list.data.data());
  for (std::size_t i = 0; i < list.data.size() / sizeof(long); ++i) {
    atoms.push_back(static_cast<Atom>(items[i]));
  }
  ClipboardContents contents;
  std::set<Atom> seen;
  for (Atom atom : atoms) {
    if (!seen.insert(atom).second) continue;
    std::string name = atomName(atom);
    if (name.empty() || isMetaTarget(name)) continue;
    Read value;
    if (!convert(clipboard_, atom, value, deadline)) {
      if (SteadyClock::now() >= deadline) break;
      continue;  // a target whose data cannot be read is left out
    }
    contents.push_back({name, atomName(value.type), value.format, std::move(value.data)});
  }
  return contents;
}

Time Clipboard::serverTime() {
  // ICCCM wants a real timestamp for ownership: take it from a harmless property change.
  Display* d = connection_->get();
  stamp_.reset();
  XChangeProperty(d, window_, stamp_property_, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
  pumpUntil([this] { return stamp_.has_value(); },
            SteadyClock::now() + std::chrono::seconds(1));
  return stamp_.value_or(CurrentTime);
}

bool Clipboard::own(ClipboardContents contents) {
  Display* d = connection_->get();
  Time now = serverTime();
  if (contents.empty()) {
    if (XGetSelectionOwner(d, clipboard_) != None) XSetSelectionOwner(d, clipboard_, None, now);
    owned_ = false;
    content_.clear();
    XSync(d, False);
    dispatch();
    return XGetSelectionOwner(d, clipboard_) == None;
  }
  XSetSelectionOwner(d, clipboard_, window_, now);
  bool took = XGetSelectionOwner(d, clipboard_) == window_;
  content_.clear();
  owned_ = took;
  if (took) {
    owned_time_ = now;
    for (auto& target : contents) {
      content_.push_back(std::make_shared<const ClipboardTarget>(std::move(target)));
    }
  }
  XSync(d, False);
  dispatch();
  return took && owned_;
}

std::uint64_t Clipboard::taken() {
  XSync(connection_->get(), False);
  dispatch();
  return taken_;
}

bool Clipboard::writeText(const std::string& utf8, bool secret) {
  ClipboardContents contents = {
      {"UTF8_STRING", "UTF8_STRING", 8, utf8},
      {"text/plain;charset=utf-8", "text/plain;charset=utf-8", 8, utf8},
      {"TEXT", "UTF8_STRING", 8, utf8},
      {"STRING", "STRING", 8, utf8ToLatin1(utf8)},
  };
  if (secret) contents.push_back({kHistoryHint, "STRING", 8, "secret"});
  return own(std::move(contents));
}

bool Clipboard::write(ClipboardContents contents) { return own(std::move(contents)); }

std::uint64_t Clipboard::changeCount() {
  XSync(connection_->get(), False);
  dispatch();
  return change_count_;
}

void Clipboard::serve(const XSelectionRequestEvent& request) {
  Display* d = connection_->get();
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = d;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  reply.property = None;
  Atom property = request.property == None ? request.target : request.property;
  bool current = request.time == CurrentTime || request.time >= owned_time_;
  if (owned_ && request.selection == clipboard_ && current && request.owner == window_) {
    if (request.target == multiple_ && request.property != None) {
      // Pairs of (target, property); a pair that cannot be served gets None as its property.
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* bytes = nullptr;
      if (XGetWindowProperty(d, request.requestor, request.property, 0, LONG_MAX / 4, False,
                             atom_pair_, &type, &format, &count, &after, &bytes) == Success &&
          bytes != nullptr && format == 32) {
        auto* pairs = reinterpret_cast<long*>(bytes);
        for (unsigned long i = 0; i + 1 < count; i += 2) {
          if (!serveTarget(request.requestor, static_cast<Atom>(pairs[i + 1]),
                           static_cast<Atom>(pairs[i]))) {
            pairs[i + 1] = None;
          }
        }
        XChangeProperty(d, request.requestor, request.property, atom_pair_, 32, PropModeReplace,
                        bytes, static_cast<int>(count));
        reply.property = request.property;
      }
      if (bytes) XFree(bytes);
    } else if (serveTarget(request.requestor, property, request.target)) {
      reply.property = property;
    }
  }
  XSendEvent(d, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  XFlush(d);
}

bool Clipboard::serveTarget(Window requestor, Atom property, Atom target) {
  Display* d = connection_->get();
  if (target == targets_) {
    std::vector<long> atoms = {static_cast<long>(targets_), static_cast<long>(timestamp_),
                               static_cast<long>(multiple_)};
    for (const auto& item : content_) atoms.push_back(static_cast<long>(connection_->atom(item->name.c_str())));
    XChangeProperty(d, requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
    return true;
  }
  if (target == timestamp_) {
    long stamp = static_cast<long>(owned_time_);
    XChangeProperty(d, requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&stamp), 1);
    return true;
  }
  std::string name = atomName(target);
  for (const auto& item : content_) {
    if (item->name != name) continue;
    if (name != kHistoryHint) ++taken_;
    Atom type = connection_->atom(item->type.empty() ? "STRING" : item->type.c_str());
    if (item->data.size() > chunk_size_) {
      XSelectInput(d, requestor, PropertyChangeMask);
      long size = static_cast<long>(item->data.size());
      XChangeProperty(d, requestor, property, incr_, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&size), 1);
      transfers_[{requestor, property}] = Transfer{item, type, 0, SteadyClock::now()};
      return true;
    }
    int count = static_cast<int>(item->data.size() / bytesPerItem(item->format));
    XChangeProperty(d, requestor, property, type, item->format, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(item->data.data()), count);
    return true;
  }
  return false;
}

void Clipboard::continueTransfer(Window requestor, Atom property) {
  auto it = transfers_.find({requestor, property});
  if (it == transfers_.end()) return;
  Display* d = connection_->get();
  Transfer& transfer = it->second;
  const ClipboardTarget& target = *transfer.target;
  std::size_t unit = bytesPerItem(target.format);
  std::size_t left = target.data.size() - transfer.offset;
  std::size_t size = std::min(left, chunk_size_ / unit * unit);
  XChangeProperty(d, requestor, property, transfer.type, target.format, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(target.data.data() + transfer.offset),
                  static_cast<int>(size / unit));
  transfer.offset += size;
  transfer.last = SteadyClock::now();
  if (size == 0) {
    // The zero-length chunk just written ends the transfer.
    XSelectInput(d, requestor, NoEventMask);
    transfers_.erase(it);
  }
  XFlush(d);
}

bool Clipboard::handOverToManager(std::chrono::milliseconds budget) {
  Display* d = connection_->get();
  if (!owned_ || XGetSelectionOwner(d, manager_) == None) return false;
  std::vector<long> atoms;
  for (const auto& item : content_) atoms.push_back(static_cast<long>(connection_->atom(item->name.c_str())));
  XChangeProperty(d, window_, property_, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
  manager_answered_ = false;
  manager_ok_ = false;
  XConvertSelection(d, manager_, save_targets_, property_, window_, owned_time_);
  pumpUntil([this] { return manager_answered_; }, SteadyClock::now() + budget);
  return manager_answered_ && manager_ok_;
}

}  // namespace platform::x11
