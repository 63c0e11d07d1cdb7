#include "keys/paster.h"

#include <algorithm>

namespace orvik::keys {

void Paster::paste(const std::string& text, std::function<void(bool)> done) {
  if (!backend_.canPaste()) {
    done(false);
    return;
  }
  // A paste still waiting for its restore holds the user's own contents: keep those rather
  // than saving the earlier paste's text, unless someone else wrote in the meantime.
  if (pending_ && backend_.changeCount() != pending_->count) pending_.reset();
  ClipboardContents saved;
  if (pending_) {
    saved = pending_->saved;
  } else {
    // An owner that does not answer cannot be restored; the clipboard is left empty then
    // rather than keeping the pasted text.
    saved = backend_.save().value_or(ClipboardContents{});
  }
  if (!backend_.writeText(text, true)) {
    done(false);
    return;
  }
  Pending next{std::move(saved), backend_.changeCount(), ++generation_, backend_.taken(), std::nullopt};
  pending_ = std::move(next);
  backend_.sendPasteChord();
  std::uint64_t generation = pending_->generation;
  schedule_(kTakenCheck, [this, generation, done = std::move(done)]() mutable {
    restoreStep(generation, std::move(done), kTakenCheck);
  });
}

void Paster::restoreStep(std::uint64_t generation, std::function<void(bool)> done,
                         std::chrono::milliseconds waited) {
  // Only the latest paste restores; an earlier one finds its job taken over.
  if (pending_ && pending_->generation == generation) {
    const bool ours = backend_.changeCount() == pending_->count;
    if (!pending_->takenAt && backend_.taken() != pending_->taken) pending_->takenAt = waited;
    const bool settled = pending_->takenAt && waited >= std::max(kRestoreDelay, *pending_->takenAt + kRestoreDelay);
    if (ours && !settled && waited < kRestoreLatest) {
      schedule_(kTakenCheck, [this, generation, done = std::move(done), waited]() mutable {
        restoreStep(generation, std::move(done), waited + kTakenCheck);
      });
      return;
    }
    if (ours) backend_.restore(pending_->saved);
    pending_.reset();
  }
  done(true);
}

bool Paster::copy(const std::string& text) { return backend_.writeText(text, true); }

void Paster::finishBeforeExit() {
  if (pending_) {
    if (backend_.changeCount() == pending_->count) backend_.restore(pending_->saved);
    pending_.reset();
  }
  backend_.handOver();
}

}  // namespace orvik::keys
