#include "platform/portal/remote_desktop_keyboard.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

namespace platform::portal {
namespace {

constexpr const char* kBusName = "org.freedesktop.portal.Desktop";
constexpr const char* kObjectPath = "/org/freedesktop/portal/desktop";
constexpr const char* kRemoteDesktop = "org.freedesktop.portal.RemoteDesktop";
constexpr std::uint32_t kKeyboard = 1;
constexpr std::uint32_t kPersistUntilRevoked = 2;

std::string readToken(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string token;
  std::getline(in, token);
  return token;
}

// Replaces the file at once, readable by this user only: the token lets a program control the
// keyboard without asking again.
void writeToken(const std::filesystem::path& file, const std::string& token) {
  std::error_code error;
  if (token.empty()) {
    std::filesystem::remove(file, error);
    return;
  }
  std::filesystem::create_directories(file.parent_path(), error);
  const std::string part = file.string() + ".part";
  int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  fchmod(fd, 0600);
  const std::string line = token + "\n";
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  if (!written || ::rename(part.c_str(), file.c_str()) != 0) ::unlink(part.c_str());
}

std::string lookupString(GVariant* dict, const char* key) {
  if (dict == nullptr) return {};
  GVariant* value = g_variant_lookup_value(dict, key, nullptr);
  if (value == nullptr) return {};
  std::string out;
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ||
      g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)) {
    out = g_variant_get_string(value, nullptr);
  }
  g_variant_unref(value);
  return out;
}

std::optional<std::uint32_t> lookupUint(GVariant* dict, const char* key) {
  guint32 value = 0;
  if (dict == nullptr || !g_variant_lookup(dict, key, "u", &value)) return std::nullopt;
  return value;
}

}  // namespace

struct RemoteDesktopKeyboard::Shared {
  // The owner's thread only.
  Post post;
  State state = State::probing;
  std::string absent_reason;
  bool has_token = false;
  bool start_wanted = false;
  std::vector<std::function<void(bool)>> waiting;
  std::function<void()> launch;  // starts a session on the worker; empty once the owner is gone

  // A start (or the offer a start waited for) is settled: the waiting callers learn whether a
  // session runs.
  void settle(State next) {
    state = next;
    start_wanted = false;
    auto done = std::move(waiting);
    waiting.clear();
    for (auto& d : done) {
      if (d) d(next == State::started);
    }
  }
  // The portal's offer is known; a start asked for meanwhile goes ahead.
  void offerKnown(bool offered, std::string reason) {
    absent_reason = std::move(reason);
    if (!offered) return settle(State::absent);
    state = State::offered;
    if (start_wanted && launch) {
      state = State::starting;
      launch();
    }
  }
};

// Everything that touches D-Bus, on its own thread and main context.
class RemoteDesktopKeyboard::Worker {
 public:
  Worker(RemoteDesktopKeyboard::Settings settings, std::string address,
         std::shared_ptr<RemoteDesktopKeyboard::Shared> shared)
      : settings_(std::move(settings)), address_(std::move(address)), shared_(std::move(shared)),
        post_(shared_->post) {
    token_ = readToken(settings_.tokenFile);
    shared_->has_token = !token_.empty();
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    thread_ = std::thread([this] { run(); });
  }

  ~Worker() {
    invoke([this] {
      if (connection_ != nullptr && !session_.empty()) {
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, kBusName, session_.c_str(), "org.freedesktop.portal.Session", "Close",
            nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
        if (reply) g_variant_unref(reply);
      }
      g_main_loop_quit(loop_);
    });
    thread_.join();
    if (connection_ != nullptr) {
      for (guint id : subscriptions_) g_dbus_connection_signal_unsubscribe(connection_, id);
      g_dbus_connection_close_sync(connection_, nullptr, nullptr);
      g_object_unref(connection_);
    }
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  // Runs the task on the worker's thread.
  void invoke(std::function<void()> task) {
    auto* heap = new std::function<void()>(std::move(task));
    g_main_context_invoke_full(
        context_, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  void start() { invoke([this] { createSession(); }); }

  void key(std::uint32_t keysym, int keycode, bool pressed) {
    invoke([this, keysym, keycode, pressed] {
      keys_.push_back({keysym, keycode, pressed});
      if (!sending_) sendNextKey();
    });
  }

 private:
  using Reply = std::function<void(GVariant* reply, GError* error)>;
  using Response = std::function<void(std::uint32_t code, GVariant* results)>;
  struct KeyEvent {
    std::uint32_t keysym;
    int keycode;
    bool pressed;
  };

  // Hands a change of the owner's state to the owner's thread.
  void report(std::function<void(RemoteDesktopKeyboard::Shared&)> change) {
    post_([shared = shared_, change = std::move(change)] { change(*shared); });
  }

  void run() {
    g_main_context_push_thread_default(context_);
    GError* error = nullptr;
    connection_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (connection_ == nullptr) {
      std::string reason = "the session bus at DBUS_SESSION_BUS_ADDRESS could not be reached";
      if (error) {
        reason += std::string(" (") + error->message + ")";
        g_error_free(error);
      }
      report([reason](auto& s) { s.offerKnown(false, reason); });
    } else {
      g_dbus_connection_set_exit_on_close(connection_, FALSE);
      std::string unique = g_dbus_connection_get_unique_name(connection_);
      // Request objects live under the caller's unique name, ':' dropped and '.' as '_'.
      for (char c : unique.substr(1)) sender_ += c == '.' ? '_' : c;
      subscriptions_.push_back(g_dbus_connection_signal_subscribe(
          connection_, kBusName, "org.freedesktop.portal.Request", "Response", nullptr, nullptr,
          G_DBUS_SIGNAL_FLAGS_NONE, &RemoteDesktopKeyboard::Worker::onResponse, this, nullptr));
      subscriptions_.push_back(g_dbus_connection_signal_subscribe(
          connection_, kBusName, "org.freedesktop.portal.Session", "Closed", nullptr, nullptr,
          G_DBUS_SIGNAL_FLAGS_NONE, &RemoteDesktopKeyboard::Worker::onClosed, this, nullptr));
      probe();
    }
    g_main_loop_run(loop_);
    g_main_context_pop_thread_default(context_);
  }

  void call(const char* interface, const char* method, GVariant* parameters, const char* reply_type,
            int timeout_ms, Reply then) {
    auto* heap = new Reply(std::move(then));
    g_dbus_connection_call(
        connection_, kBusName, kObjectPath, interface, method, parameters,
        reply_type ? G_VARIANT_TYPE(reply_type) : nullptr, G_DBUS_CALL_FLAGS_NONE, timeout_ms,
        nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Reply> then(static_cast<Reply*>(data));
          GError* error = nullptr;
          GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
          (*then)(reply, error);
          if (reply) g_variant_unref(reply);
          if (error) g_error_free(error);
        },
        heap);
  }

  int timeout() const { return static_cast<int>(settings_.callTimeout.count()); }

  void probe() {
    call("org.freedesktop.DBus.Properties", "GetAll", g_variant_new("(s)", kRemoteDesktop),
         "(a{sv})", timeout(), [this](GVariant* reply, GError* error) {
           std::string reason;
           if (error != nullptr) {
             g_dbus_error_strip_remote_error(error);
             reason = std::string("no desktop portal answers on the session bus (") + error->message + ")";
           } else {
             GVariant* properties = g_variant_get_child_value(reply, 0);
             const auto types = lookupUint(properties, "AvailableDeviceTypes");
             version_ = lookupUint(properties, "version").value_or(1);
             g_variant_unref(properties);
             if (!types || !(*types & kKeyboard)) {
               reason = "the desktop portal offers no remote-desktop keyboard";
             }
           }
           report([reason](auto& s) { s.offerKnown(reason.empty(), reason); });
         });
  }

  std::string nextToken() {
    static std::mt19937 random(std::random_device{}());
    return "orvik" + std::to_string(++counter_) + "_" + std::to_string(random() % 1000000);
  }

  // A portal request: its answer comes as the Response signal of a request object. The handler
  // is registered under the path the portal will use before the call, so no answer is missed.
  void request(const char* method, const std::function<GVariant*(GVariant* options)>& parameters,
               GVariantBuilder* options, const std::string& token, Response then, int timeout_ms) {
    const std::string path = "/org/freedesktop/portal/desktop/request/" + sender_ + "/" + token;
    responses_[path] = std::move(then);
    call(kRemoteDesktop, method, parameters(g_variant_builder_end(options)), "(o)", timeout_ms,
         [this, path](GVariant* reply, GError* error) {
           auto it = responses_.find(path);
           if (it == responses_.end()) return;  // answered already
           if (error != nullptr) {
             Response handler = std::move(it->second);
             responses_.erase(it);
             handler(2, nullptr);
             return;
           }
           const char* handle = nullptr;
           g_variant_get(reply, "(&o)", &handle);
           // Portals older than the predictable path answer on another one.
           if (handle != nullptr && path != handle) {
             responses_[handle] = std::move(it->second);
             responses_.erase(path);
           }
         });
  }

  static void onResponse(GDBusConnection*, const gchar*, const gchar* path, const gchar*,
                         const gchar*, GVariant* parameters, gpointer self_pointer) {
    auto* self = static_cast<RemoteDesktopKeyboard::Worker*>(self_pointer);
    auto it = self->responses_.find(path);
    if (it == self->responses_.end() || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
    Response handler = std::move(it->second);
    self->responses_.erase(it);
    guint32 code = 2;
    GVariant* results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &code, &results);
    handler(code, results);
    if (results) g_variant_unref(results);
  }

  static void onClosed(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*,
                       GVariant*, gpointer self_pointer) {
    auto* self = static_cast<RemoteDesktopKeyboard::Worker*>(self_pointer);
    if (self->session_.empty() || self->session_ != path) return;
    self->session_.clear();
    self->keys_.clear();
    self->report([](auto& s) {
      if (s.state == RemoteDesktopKeyboard::State::started) s.state = RemoteDesktopKeyboard::State::offered;
    });
  }

  void failStart(bool token_used) {
    session_.clear();
    if (token_used) {
      // A token is good for one start: a failed one leaves nothing to restore.
      token_.clear();
      writeToken(settings_.tokenFile, token_);
    }
    const bool kept = !token_.empty();
    report([kept](auto& s) {
      s.has_token = kept;
      s.settle(RemoteDesktopKeyboard::State::refused);
    });
  }

  void createSession() {
    if (connection_ == nullptr) return failStart(false);
    if (!session_.empty()) return;
    const std::string token = nextToken();
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "session_handle_token",
                          g_variant_new_string(nextToken().c_str()));
    request("CreateSession", [](GVariant* o) { return g_variant_new("(@a{sv})", o); }, &options,
            token,
            [this](std::uint32_t code, GVariant* results) {
              std::string session = code == 0 ? lookupString(results, "session_handle") : "";
              if (!g_variant_is_object_path(session.c_str())) return failStart(false);
              session_ = session;
              selectDevices();
            },
            timeout());
  }

  void selectDevices() {
    const std::string token = nextToken();
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(kKeyboard));
    const bool persists = version_ >= 2;
    const bool restoring = persists && !token_.empty();
    if (persists) {
      g_variant_builder_add(&options, "{sv}", "persist_mode", g_variant_new_uint32(kPersistUntilRevoked));
    }
    if (restoring) {
      g_variant_builder_add(&options, "{sv}", "restore_token", g_variant_new_string(token_.c_str()));
    }
    const std::string session = session_;
    request("SelectDevices",
            [session](GVariant* o) { return g_variant_new("(o@a{sv})", session.c_str(), o); },
            &options, token,
            [this, restoring](std::uint32_t code, GVariant*) {
              if (code != 0) return failStart(restoring);
              startSession(restoring);
            },
            timeout());
  }

  void startSession(bool restoring) {
    const std::string token = nextToken();
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    const std::string session = session_;
    // The user may be asked: no time limit.
    request("Start",
            [session](GVariant* o) { return g_variant_new("(os@a{sv})", session.c_str(), "", o); },
            &options, token,
            [this, restoring](std::uint32_t code, GVariant* results) {
              const auto devices = lookupUint(results, "devices");
              if (code != 0 || (devices && !(*devices & kKeyboard))) return failStart(restoring);
              std::string fresh = lookupString(results, "restore_token");
              if (!fresh.empty() || restoring) {
                token_ = fresh;
                writeToken(settings_.tokenFile, token_);
              }
              const bool kept = !token_.empty();
              report([kept](auto& s) {
                s.has_token = kept;
                s.settle(RemoteDesktopKeyboard::State::started);
              });
            },
            G_MAXINT);
  }

  void sendNextKey() {
    if (keys_.empty() || session_.empty()) {
      keys_.clear();
      sending_ = false;
      return;
    }
    sending_ = true;
    const KeyEvent event = keys_.front();
    const bool by_code = use_keycodes_;
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    GVariant* parameters =
        g_variant_new("(oa{sv}iu)", session_.c_str(), &options,
                      by_code ? event.keycode : static_cast<gint32>(event.keysym), event.pressed ? 1u : 0u);
    call(kRemoteDesktop, by_code ? "NotifyKeyboardKeycode" : "NotifyKeyboardKeysym", parameters, nullptr,
         timeout(), [this, by_code](GVariant*, GError* error) {
           if (error != nullptr && !by_code &&
               !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
             use_keycodes_ = true;  // the same event again, by its key code
           } else if (!keys_.empty()) {
             keys_.pop_front();
           }
           sendNextKey();
         });
  }

  RemoteDesktopKeyboard::Settings settings_;
  std::string address_;
  std::shared_ptr<RemoteDesktopKeyboard::Shared> shared_;
  RemoteDesktopKeyboard::Post post_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;

  // The worker's thread only.
  GDBusConnection* connection_ = nullptr;
  std::vector<guint> subscriptions_;
  std::string sender_;
  std::uint32_t version_ = 1;
  std::string token_;
  std::string session_;
  std::map<std::string, Response> responses_;
  unsigned counter_ = 0;
  std::deque<KeyEvent> keys_;
  bool sending_ = false;
  bool use_keycodes_ = false;
};

RemoteDesktopKeyboard::RemoteDesktopKeyboard() = default;

std::unique_ptr<RemoteDesktopKeyboard> RemoteDesktopKeyboard::open(Settings settings, Post post) {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr || *address == '\0') return nullptr;
  std::unique_ptr<RemoteDesktopKeyboard> keyboard(new RemoteDesktopKeyboard());
  keyboard->shared_ = std::make_shared<Shared>();
  keyboard->shared_->post = std::move(post);
  keyboard->worker_ = std::make_unique<Worker>(std::move(settings), address, keyboard->shared_);
  Worker* worker = keyboard->worker_.get();
  keyboard->shared_->launch = [worker] { worker->start(); };
  return keyboard;
}

RemoteDesktopKeyboard::~RemoteDesktopKeyboard() {
  shared_->launch = nullptr;
  worker_.reset();
}

RemoteDesktopKeyboard::State RemoteDesktopKeyboard::state() const { return shared_->state; }
std::string RemoteDesktopKeyboard::absentReason() const { return shared_->absent_reason; }
bool RemoteDesktopKeyboard::hasRestoreToken() const { return shared_->has_token; }

void RemoteDesktopKeyboard::start(std::function<void(bool)> done) {
  Shared& s = *shared_;
  switch (s.state) {
    case State::started:
      if (done) done(true);
      return;
    case State::absent:
      if (done) done(false);
      return;
    case State::probing:
    case State::starting:
      s.waiting.push_back(std::move(done));
      s.start_wanted = true;
      return;
    case State::offered:
    case State::refused:
      s.waiting.push_back(std::move(done));
      s.state = State::starting;
      worker_->start();
      return;
  }
}

void RemoteDesktopKeyboard::key(std::uint32_t keysym, int keycode, bool pressed) {
  if (shared_->state == State::started) worker_->key(keysym, keycode, pressed);
}

}  // namespace platform::portal
