#include "keys/x11_desktop.h"

#include "keys/where_query.h"
#include "platform/accessibility/accessibility_bus.h"
#include "platform/x11/active_window.h"

namespace orvik::keys {
namespace {

constexpr std::chrono::milliseconds kClipboardReadBudget{1000};
constexpr std::chrono::milliseconds kHandOverBudget{1000};

}  // namespace

X11Desktop::X11Desktop(MainLoop& loop, Emit emit)
    : loop_(loop),
      emit_(std::move(emit)),
      option_(OptionWatch::Hooks{
          [this] {
            auto* watch = inputWatch();
            if (watch == nullptr) return false;
            return watch->started() ||
                   watch->start([this](const platform::x11::InputEvent& e) { option_.heard(e); });
          },
          [this] { return watch_ == nullptr || watch_->altUp(); },
          [this](std::function<void()> tick) {
            auto repeat = std::make_shared<std::function<void()>>();
            *repeat = [this, tick, repeat] {
              tick();
              loop_.postAfter(std::chrono::milliseconds(250), *repeat);
            };
            loop_.postAfter(std::chrono::milliseconds(250), *repeat);
          },
          [this](const char* kind) { emit_({{"ev", kind}}); }}),
      paster_(*this, [this](std::chrono::milliseconds delay, std::function<void()> task) {
        loop_.postAfter(delay, std::move(task));
      }) {}

X11Desktop::~X11Desktop() = default;

void X11Desktop::openAll() {
  inputWatch();
  keySynth();
  clipboard();
  queries();
}

platform::x11::InputWatch* X11Desktop::inputWatch() {
  if (!watch_) {
    watch_ = platform::x11::InputWatch::open({}, &ledger_);
    if (watch_) loop_.addSource(watch_->fd(), [this] { watch_->dispatch(); });
  }
  return watch_.get();
}

platform::x11::KeySynth* X11Desktop::keySynth() {
  if (!synth_) synth_ = platform::x11::KeySynth::open({}, &ledger_);
  return synth_.get();
}

platform::x11::Clipboard* X11Desktop::clipboard() {
  if (!clipboard_) {
    clipboard_ = platform::x11::Clipboard::open({});
    if (clipboard_) loop_.addSource(clipboard_->fd(), [this] { clipboard_->dispatch(); });
  }
  return clipboard_.get();
}

platform::x11::DisplayConnection* X11Desktop::queries() {
  if (!queries_) queries_ = platform::x11::DisplayConnection::open();
  return queries_.get();
}

bool X11Desktop::listen(const std::string& which) { return option_.listen(which); }

bool X11Desktop::keysAccess() { return inputWatch() != nullptr; }

bool X11Desktop::pasteAccess() { return canPaste(); }

// There is no permission to request on X11: the answer is read through "access".
void X11Desktop::ask(const std::string&) {}

nlohmann::json X11Desktop::where() {
  std::optional<platform::x11::ActiveWindow> active;
  if (auto* connection = queries()) active = platform::x11::activeWindow(*connection);
  auto& bus = platform::accessibility::AccessibilityBus::shared();
  bool answers = bus.answers();
  std::unique_ptr<platform::accessibility::FocusedElement> focused;
  if (answers) focused = bus.focusedElement();
  return whereObject(active, answers, focused.get());
}

void X11Desktop::paste(const std::string& text, std::function<void(bool)> done) {
  paster_.paste(text, std::move(done));
}

bool X11Desktop::copy(const std::string& text) { return clipboard() && paster_.copy(text); }

void X11Desktop::finishBeforeExit() {
  if (clipboard_) paster_.finishBeforeExit();
}

bool X11Desktop::canPaste() { return keySynth() != nullptr && clipboard() != nullptr; }

std::optional<ClipboardContents> X11Desktop::save() {
  return clipboard_->read(kClipboardReadBudget);
}

bool X11Desktop::writeText(const std::string& text, bool secret) {
  return clipboard_ && clipboard_->writeText(text, secret);
}

bool X11Desktop::restore(const ClipboardContents& saved) { return clipboard_->write(saved); }

std::uint64_t X11Desktop::changeCount() { return clipboard_ ? clipboard_->changeCount() : 0; }

bool X11Desktop::sendPasteChord() { return synth_ && synth_->sendPasteChord(); }

void X11Desktop::handOver() {
  if (clipboard_) clipboard_->handOverToManager(kHandOverBudget);
}

}  // namespace orvik::keys
