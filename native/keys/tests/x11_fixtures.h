#pragma once

// Test helpers on an X display: the user's keyboard and mouse, an editor window that pastes,
// and another application owning the clipboard.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11/clipboard.h"

namespace orvik::keys::testing {

using platform::x11::Clipboard;
using platform::x11::ClipboardContents;

// The "user": keys and clicks through Xvfb's own keyboard and mouse devices, as hardware
// would produce them, and XTest core events for what those devices lack (the wheel).
class User {
 public:
  explicit User(const std::string& display) : d_(XOpenDisplay(display.c_str())) {
    int count = 0;
    XIDeviceInfo* info = XIQueryDevice(d_, XIAllDevices, &count);
    for (int i = 0; i < count; ++i) {
      std::string name = info[i].name;
      if (name == "Xvfb keyboard") keyboard_ = XOpenDevice(d_, info[i].deviceid);
      if (name == "Xvfb mouse") mouse_ = XOpenDevice(d_, info[i].deviceid);
    }
    XIFreeDeviceInfo(info);
  }
  ~User() {
    if (keyboard_) XCloseDevice(d_, keyboard_);
    if (mouse_) XCloseDevice(d_, mouse_);
    XCloseDisplay(d_);
  }
  bool ok() const { return keyboard_ && mouse_; }
  void key(KeySym sym, bool down) {
    XTestFakeDeviceKeyEvent(d_, keyboard_, XKeysymToKeycode(d_, sym), down, nullptr, 0, 0);
    XSync(d_, False);
  }
  void tap(KeySym sym) {
    key(sym, true);
    key(sym, false);
  }
  // Core XTest events come from the XTest keyboard, like the program's own; not its own, though.
  void xtestKey(KeySym sym, bool down) {
    XTestFakeKeyEvent(d_, XKeysymToKeycode(d_, sym), down, 0);
    XSync(d_, False);
  }
  void click() {
    XTestFakeDeviceButtonEvent(d_, mouse_, 1, True, nullptr, 0, 0);
    XTestFakeDeviceButtonEvent(d_, mouse_, 1, False, nullptr, 0, 0);
    XSync(d_, False);
  }
  void scroll() {
    XTestFakeButtonEvent(d_, 4, True, 0);
    XTestFakeButtonEvent(d_, 4, False, 0);
    XSync(d_, False);
  }
  bool isDown(KeySym sym) {
    char keys[32] = {};
    XQueryKeymap(d_, keys);
    int code = XKeysymToKeycode(d_, sym);
    return keys[code / 8] & (1 << (code % 8));
  }

 private:
  Display* d_;
  XDevice* keyboard_ = nullptr;
  XDevice* mouse_ = nullptr;
};

// A focused, active window that pastes like an editor: on Control+V it asks CLIPBOARD for
// UTF8_STRING and keeps the text.
class TargetWindow {
 public:
  explicit TargetWindow(const std::string& display, std::string windowClass = "TestEditor") {
    d_ = XOpenDisplay(display.c_str());
    window_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 40, 30, 300, 200, 0, 0, 0);
    XClassHint hint{const_cast<char*>("editor"), windowClass.data()};
    XSetClassHint(d_, window_, &hint);
    XSelectInput(d_, window_, KeyPressMask);
    XMapRaised(d_, window_);
    XSync(d_, False);
    XSetInputFocus(d_, window_, RevertToParent, CurrentTime);
    long id = static_cast<long>(window_);
    XChangeProperty(d_, DefaultRootWindow(d_), XInternAtom(d_, "_NET_ACTIVE_WINDOW", False),
                    XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&id), 1);
    XSync(d_, False);
    thread_ = std::thread([this] { run(); });
  }
  ~TargetWindow() {
    stop_ = true;
    thread_.join();
    XCloseDisplay(d_);
  }
  std::vector<std::string> pasted() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pasted_;
  }
  std::vector<unsigned> states() {
    std::lock_guard<std::mutex> lock(mutex_);
    return states_;
  }

 private:
  void run() {
    Atom clipboard = XInternAtom(d_, "CLIPBOARD", False);
    Atom utf8 = XInternAtom(d_, "UTF8_STRING", False);
    Atom property = XInternAtom(d_, "PASTED", False);
    while (!stop_) {
      while (XPending(d_)) {
        XEvent e;
        XNextEvent(d_, &e);
        if (e.type == KeyPress && XLookupKeysym(&e.xkey, 0) == XK_v) {
          std::lock_guard<std::mutex> lock(mutex_);
          states_.push_back(e.xkey.state);
          if (e.xkey.state & ControlMask) {
            XConvertSelection(d_, clipboard, utf8, property, window_, e.xkey.time);
          }
        } else if (e.type == SelectionNotify && e.xselection.property != None) {
          Atom type;
          int format;
          unsigned long count, after;
          unsigned char* data = nullptr;
          XGetWindowProperty(d_, window_, property, 0, 1 << 20, True, AnyPropertyType, &type,
                             &format, &count, &after, &data);
          std::lock_guard<std::mutex> lock(mutex_);
          pasted_.emplace_back(data ? reinterpret_cast<char*>(data) : "", count);
          if (data) XFree(data);
        }
      }
      pollfd pfd{ConnectionNumber(d_), POLLIN, 0};
      poll(&pfd, 1, 20);
    }
  }
  Display* d_;
  Window window_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> pasted_;
  std::vector<unsigned> states_;
};

// Another application owning the clipboard, serving it from its own thread.
class ClipboardOwner {
 public:
  ClipboardOwner(const std::string& display, ClipboardContents contents)
      : clipboard_(Clipboard::open(display)) {
    clipboard_->write(std::move(contents));
    thread_ = std::thread([this] {
      while (!stop_) {
        clipboard_->dispatch();
        pollfd pfd{clipboard_->fd(), POLLIN, 0};
        poll(&pfd, 1, 20);
      }
    });
  }
  ~ClipboardOwner() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::unique_ptr<Clipboard> clipboard_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
};

// A clipboard manager: owns CLIPBOARD_MANAGER and, when an owner about to go asks it to
// SAVE_TARGETS, keeps a copy of what the clipboard holds then.
class ClipboardManager {
 public:
  explicit ClipboardManager(const std::string& display)
      : d_(XOpenDisplay(display.c_str())), reader_(Clipboard::open(display)) {
    window_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(d_, XInternAtom(d_, "CLIPBOARD_MANAGER", False), window_, CurrentTime);
    XSync(d_, False);
    thread_ = std::thread([this] { run(); });
  }
  ~ClipboardManager() {
    stop_ = true;
    thread_.join();
    XCloseDisplay(d_);
  }
  std::optional<ClipboardContents> saved() {
    std::lock_guard<std::mutex> lock(mutex_);
    return saved_;
  }

 private:
  void run() {
    const Atom saveTargets = XInternAtom(d_, "SAVE_TARGETS", False);
    while (!stop_) {
      while (XPending(d_)) {
        XEvent e;
        XNextEvent(d_, &e);
        if (e.type != SelectionRequest) continue;
        const XSelectionRequestEvent& request = e.xselectionrequest;
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;
        if (request.target == saveTargets) {
          auto contents = reader_->read(std::chrono::seconds(2));
          std::lock_guard<std::mutex> lock(mutex_);
          saved_ = contents;
          if (contents) reply.property = request.property;
        }
        XSendEvent(d_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(d_);
      }
      pollfd pfd{ConnectionNumber(d_), POLLIN, 0};
      poll(&pfd, 1, 20);
    }
  }
  Display* d_;
  Window window_ = 0;
  std::unique_ptr<Clipboard> reader_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::optional<ClipboardContents> saved_;
};

inline std::string valueOf(const ClipboardContents& contents, const std::string& target) {
  for (const auto& item : contents) {
    if (item.name == target) return item.data;
  }
  return "<missing " + target + ">";
}

}  // namespace orvik::keys::testing
