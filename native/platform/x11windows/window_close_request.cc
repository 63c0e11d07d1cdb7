#include "platform/x11windows/window_close_request.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::x11windows {
namespace {

// Spoken over XCB rather than Xlib: when the server connection breaks mid-request, Xlib ends the
// process (also inside XOpenDisplay, before a handler of the connection can be set), while XCB
// only marks the connection failed and every later reply comes back empty.

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// A reply, with a protocol error (a window that vanished meanwhile) read as no reply.
template <typename T, typename Cookie, typename Fetch>
Reply<T> reply(xcb_connection_t* c, Cookie cookie, Fetch fetch) {
  xcb_generic_error_t* error = nullptr;
  Reply<T> result(fetch(c, cookie, &error));
  std::free(error);
  return result;
}

Reply<xcb_get_property_reply_t> property(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
  return reply<xcb_get_property_reply_t>(c, cookie, xcb_get_property_reply);
}

// The 32-bit values of a property of the given type; empty when it has another type or format.
std::vector<uint32_t> values32(const xcb_get_property_reply_t* reply, xcb_atom_t type) {
  if (!reply || reply->type != type || reply->format != 32) return {};
  const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
  return {values, values + xcb_get_property_value_length(reply) / 4};
}

// Up to 2^16 values, as much as any window list or protocol list holds.
xcb_get_property_cookie_t askList(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  return xcb_get_property(c, 0, window, property, type, 0, 1 << 16);
}

std::vector<xcb_atom_t> atoms(xcb_connection_t* c, const std::vector<const char*>& names) {
  std::vector<xcb_intern_atom_cookie_t> cookies;
  for (const char* name : names) cookies.push_back(xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name));
  std::vector<xcb_atom_t> result;
  for (auto cookie : cookies) {
    auto answer = reply<xcb_intern_atom_reply_t>(c, cookie, xcb_intern_atom_reply);
    result.push_back(answer ? answer->atom : xcb_atom_t{XCB_ATOM_NONE});
  }
  return result;
}

}  // namespace

CloseRequestResult requestApplicationClose(pid_t pid, const std::string& displayName) {
  int screenNumber = 0;
  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
      xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber), xcb_disconnect);
  xcb_connection_t* c = connection.get();
  if (xcb_connection_has_error(c)) return CloseRequestResult::noDisplay;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem <= 0) return CloseRequestResult::noDisplay;
  const xcb_window_t root = screens.data->root;
  const std::vector<xcb_atom_t> named = atoms(c, {"_NET_WM_PID", "_NET_CLIENT_LIST", "WM_PROTOCOLS", "WM_DELETE_WINDOW"});
  const xcb_atom_t pidAtom = named[0], clientList = named[1], protocolsAtom = named[2], deleteAtom = named[3];

  // Top-level windows: what the window manager lists, plus the root's children and (under a
  // reparenting window manager) the clients inside their frames.
  auto listed = askList(c, root, clientList, XCB_ATOM_WINDOW);
  auto askChildren = [&](xcb_window_t window) { return xcb_query_tree(c, window); };
  auto children = [&](xcb_query_tree_cookie_t cookie) {
    auto tree = reply<xcb_query_tree_reply_t>(c, cookie, xcb_query_tree_reply);
    if (!tree) return std::vector<xcb_window_t>{};
    const xcb_window_t* list = xcb_query_tree_children(tree.get());
    return std::vector<xcb_window_t>(list, list + xcb_query_tree_children_length(tree.get()));
  };
  const auto rootChildren = askChildren(root);
  std::vector<xcb_window_t> candidates = values32(property(c, listed).get(), XCB_ATOM_WINDOW);
  const std::vector<xcb_window_t> tops = children(rootChildren);
  std::vector<xcb_query_tree_cookie_t> inside;
  for (xcb_window_t top : tops) inside.push_back(askChildren(top));
  candidates.insert(candidates.end(), tops.begin(), tops.end());
  for (auto cookie : inside) {
    const auto inner = children(cookie);
    candidates.insert(candidates.end(), inner.begin(), inner.end());
  }
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

  // All owners asked at once, then the close protocols of the owned windows.
  std::vector<xcb_get_property_cookie_t> owners;
  for (xcb_window_t window : candidates) owners.push_back(xcb_get_property(c, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1));
  std::vector<xcb_window_t> owned;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const auto value = values32(property(c, owners[i]).get(), XCB_ATOM_CARDINAL);
    if (value.size() == 1 && value[0] == static_cast<uint32_t>(pid)) owned.push_back(candidates[i]);
  }
  std::vector<xcb_get_property_cookie_t> protocols;
  for (xcb_window_t window : owned) protocols.push_back(askList(c, window, protocolsAtom, XCB_ATOM_ATOM));
  bool asked = false;
  for (std::size_t i = 0; i < owned.size(); ++i) {
    const auto list = values32(property(c, protocols[i]).get(), XCB_ATOM_ATOM);
    if (std::find(list.begin(), list.end(), deleteAtom) == list.end()) continue;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = owned[i];
    event.type = protocolsAtom;
    event.data.data32[0] = deleteAtom;
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, owned[i], XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    asked = true;
  }
  // A round trip: the server has the requests once it answers.
  reply<xcb_get_input_focus_reply_t>(c, xcb_get_input_focus(c), xcb_get_input_focus_reply);
  // A connection that broke on the way leaves the answer uncertain: as without a display.
  if (xcb_connection_has_error(c)) return CloseRequestResult::notAnApp;
  if (owned.empty()) return CloseRequestResult::notAnApp;
  return asked ? CloseRequestResult::accepted : CloseRequestResult::refused;
}

}  // namespace platform::x11windows
