#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "platform/evdev/input_devices.h"
#include "platform/x11/input_watch.h"

namespace orvik::keys {

// The role of every kernel key code: what the X layout types on it when a layout that numbers
// keys as the kernel does is given (so a remapped Alt is still the Alt the user sees), else
// what the key is called.
using DeviceRoles = std::vector<platform::x11::KeyRole>;
DeviceRoles deviceRoles(const std::optional<std::array<platform::x11::KeyRole, 256>>& x_roles);

// The watched keys through the kernel's input devices, which hear every key whatever window
// (X11 or Wayland) has the focus. Delivers the events the X11 watch delivers. Main thread only.
class DeviceKeyWatch {
 public:
  using Callback = std::function<void(const platform::x11::InputEvent&)>;

  explicit DeviceKeyWatch(const std::filesystem::path& folder) : devices_(folder) {}

  // Opens the devices that can be read now; whether a keyboard is among them.
  bool keyboardReadable();
  int unreadable() const { return devices_.unreadable(); }
  const std::filesystem::path& folder() const { return devices_.folder(); }

  void setRoles(DeviceRoles roles) { roles_ = std::move(roles); }
  // What the devices have buffered until now is read without being delivered: only keys from
  // here on count.
  void start(Callback callback) {
    dispatch();
    callback_ = std::move(callback);
  }
  bool started() const { return static_cast<bool>(callback_); }

  int fd() const { return devices_.fd(); }
  void dispatch();
  // Whether no key with an Alt role is down on any device.
  bool altUp() const;

 private:
  platform::x11::KeyRole roleOf(int code) const;
  void handle(const platform::evdev::DeviceEvent& event);

  platform::evdev::InputDevices devices_;
  DeviceRoles roles_ = deviceRoles(std::nullopt);
  Callback callback_;
};

}  // namespace orvik::keys
