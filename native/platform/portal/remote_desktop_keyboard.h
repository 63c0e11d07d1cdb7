#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace platform::portal {

// The desktop portal's remote desktop (org.freedesktop.portal.RemoteDesktop), for its keyboard
// only: a session the user allows once, in which key presses reach whatever window has the
// focus, Wayland ones included. The portal may ask the user when a session starts; the restore
// token it hands back is kept in a file, so later sessions start without asking.
//
// D-Bus runs on a thread of its own; every answer reaches the caller through `post`, on the
// caller's thread, which is also the only thread that may call the methods.
class RemoteDesktopKeyboard {
 public:
  using Post = std::function<void(std::function<void()>)>;

  enum class State {
    probing,   // asking the portal what it offers
    absent,    // no portal, or one without a remote-desktop keyboard
    offered,   // a keyboard can be asked for
    starting,  // a session is being set up (the user may be asked)
    started,   // key presses can be sent
    refused,   // the user (or the portal) did not allow the last start
  };

  struct Settings {
    // Where the portal's restore token is kept (written with mode 0600).
    std::filesystem::path tokenFile;
    // Calls that need no answer from the user give up after this.
    std::chrono::milliseconds callTimeout{5000};
  };

  // Connects to the session bus named by DBUS_SESSION_BUS_ADDRESS and asks the portal what it
  // offers; nullptr when no session bus is announced (nothing is ever auto-launched).
  static std::unique_ptr<RemoteDesktopKeyboard> open(Settings settings, Post post);
  ~RemoteDesktopKeyboard();
  RemoteDesktopKeyboard(const RemoteDesktopKeyboard&) = delete;
  RemoteDesktopKeyboard& operator=(const RemoteDesktopKeyboard&) = delete;

  State state() const;
  // Why the portal is absent, for the user ("no portal answers on the session bus", ...).
  std::string absentReason() const;
  bool hasRestoreToken() const;

  // Starts a session with the keyboard (once the portal's offer is known). `done` gets whether
  // it started; a start while one is running or a session exists only adds its `done`.
  void start(std::function<void(bool)> done = {});
  // Presses or releases the key that types the X keysym, falling back to the kernel key code
  // where the portal takes no keysyms. Events go out one after another, in order.
  void key(std::uint32_t keysym, int keycode, bool pressed);

  struct Shared;
  class Worker;

 private:
  RemoteDesktopKeyboard();
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<Worker> worker_;
};

}  // namespace platform::portal
