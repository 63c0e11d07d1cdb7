#include "keys/x11_desktop.h"

#include "keys/where_query.h"
#include "platform/accessibility/accessibility_bus.h"
#include "platform/x11/active_window.h"

namespace orvik::keys {
namespace {

constexpr std::chrono::milliseconds kClipboardReadBudget{1000};
constexpr std::chrono::milliseconds kHandOverBudget{1000};
constexpr std::chrono::milliseconds kWatchRetry{1000};

}  // namespace

X11Desktop::X11Desktop(MainLoop& loop, Emit emit)
    : loop_(loop),
      emit_(std::move(emit)),
      option_(OptionWatch::Hooks{
          [this] { return inputWatch() != nullptr && startWatch(); },
          [this] { return watch_ == nullptr || watch_->altUp(); },
          [this](std::function<void()> tick) {
            quarter_tick_ = std::move(tick);
            scheduleQuarterTick();
          },
          [this](const char* kind) { emit_({{"ev", kind}}); }}),
      paster_(*this, [this](std::chrono::milliseconds delay, std::function<void()> task) {
        loop_.postAfter(delay, std::move(task));
      }) {}

X11Desktop::~X11Desktop() = default;

void X11Desktop::scheduleQuarterTick() {
  loop_.postAfter(std::chrono::milliseconds(250), [this] {
    quarter_tick_();
    scheduleQuarterTick();
  });
}

void X11Desktop::openAll() {
  inputWatch();
  keySynth();
  clipboard();
  queries();
}

platform::x11::InputWatch* X11Desktop::inputWatch() {
  if (!watch_) {
    watch_ = platform::x11::InputWatch::open({}, &ledger_);
    if (!watch_) return nullptr;
    watch_source_ = loop_.addSource(watch_->fd(), [this] {
      if (!watch_) return;
      watch_->dispatch();
      if (watch_->lost()) loop_.post([this] { checkConnections(); });
    });
    if (option_.listening()) startWatch();
  }
  return watch_.get();
}

bool X11Desktop::startWatch() {
  return watch_->started() ||
         watch_->start([this](const platform::x11::InputEvent& e) { option_.heard(e); });
}

platform::x11::KeySynth* X11Desktop::keySynth() {
  if (!synth_) {
    synth_ = platform::x11::KeySynth::open({}, &ledger_);
    if (!synth_) return nullptr;
    synth_source_ = loop_.addSource(synth_->fd(), [this] {
      if (synth_ && synth_->poll()) loop_.post([this] { checkConnections(); });
    });
  }
  return synth_.get();
}

platform::x11::Clipboard* X11Desktop::clipboard() {
  if (!clipboard_) {
    clipboard_ = platform::x11::Clipboard::open({});
    if (!clipboard_) return nullptr;
    clipboard_source_ = loop_.addSource(clipboard_->fd(), [this] {
      if (!clipboard_) return;
      clipboard_->dispatch();
      if (clipboard_->lost()) loop_.post([this] { checkConnections(); });
    });
  }
  return clipboard_.get();
}

platform::x11::DisplayConnection* X11Desktop::queries() {
  if (!queries_) {
    queries_ = platform::x11::DisplayConnection::open();
    if (!queries_) return nullptr;
    queries_source_ = loop_.addSource(queries_->fd(), [this] {
      if (queries_ && queries_->poll()) loop_.post([this] { checkConnections(); });
    });
  }
  return queries_.get();
}

void X11Desktop::checkConnections() {
  // All connections go to one display: when one finds it gone, the others are read at once
  // rather than when next used.
  if (watch_) watch_->dispatch();
  if (synth_) synth_->poll();
  if (clipboard_) clipboard_->dispatch();
  if (queries_) queries_->poll();
  dropLost();
}

void X11Desktop::dropLost() {
  if (watch_ && watch_->lost()) {
    loop_.removeSource(watch_source_);
    watch_.reset();  // a held key gets its "up" from the next release check
  }
  if (synth_ && synth_->lost()) {
    loop_.removeSource(synth_source_);
    synth_.reset();
  }
  if (clipboard_ && clipboard_->lost()) {
    loop_.removeSource(clipboard_source_);
    clipboard_.reset();
    paster_.dropPending();
  }
  if (queries_ && queries_->lost()) {
    loop_.removeSource(queries_source_);
    queries_.reset();
  }
  retryWatch();
}

void X11Desktop::retryWatch() {
  if (retry_scheduled_ || watch_ || !option_.listening()) return;
  retry_scheduled_ = true;
  loop_.postAfter(kWatchRetry, [this] {
    retry_scheduled_ = false;
    checkConnections();
    if (!watch_ && option_.listening()) inputWatch();
    retryWatch();
  });
}

bool X11Desktop::listen(const std::string& which) {
  checkConnections();
  return option_.listen(which);
}

bool X11Desktop::keysAccess() {
  checkConnections();
  return inputWatch() != nullptr;
}

bool X11Desktop::pasteAccess() {
  checkConnections();
  return canPaste();
}

// There is no permission to request on X11: the answer is read through "access".
void X11Desktop::ask(const std::string&) {}

nlohmann::json X11Desktop::where() {
  checkConnections();
  std::optional<platform::x11::ActiveWindow> active;
  if (auto* connection = queries()) active = platform::x11::activeWindow(*connection);
  auto& bus = platform::accessibility::AccessibilityBus::shared();
  bool answers = bus.answers();
  std::unique_ptr<platform::accessibility::FocusedElement> focused;
  if (answers) focused = bus.focusedElement();
  return whereObject(active, answers, focused.get());
}

void X11Desktop::paste(const std::string& text, std::function<void(bool)> done) {
  checkConnections();
  paster_.paste(text, std::move(done));
}

bool X11Desktop::copy(const std::string& text) {
  checkConnections();
  return clipboard() && paster_.copy(text);
}

void X11Desktop::finishBeforeExit() {
  checkConnections();
  if (clipboard_) paster_.finishBeforeExit();
}

bool X11Desktop::canPaste() { return keySynth() != nullptr && clipboard() != nullptr; }

std::optional<ClipboardContents> X11Desktop::save() {
  if (!clipboard_) return std::nullopt;
  return clipboard_->read(kClipboardReadBudget);
}

bool X11Desktop::writeText(const std::string& text, bool secret) {
  return clipboard_ && clipboard_->writeText(text, secret);
}

bool X11Desktop::restore(const ClipboardContents& saved) { return clipboard_ && clipboard_->write(saved); }

std::uint64_t X11Desktop::changeCount() { return clipboard_ ? clipboard_->changeCount() : 0; }

bool X11Desktop::sendPasteChord() { return synth_ && synth_->sendPasteChord(); }

void X11Desktop::handOver() {
  if (clipboard_) clipboard_->handOverToManager(kHandOverBudget);
}

}  // namespace orvik::keys
