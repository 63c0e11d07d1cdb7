#include "sonveil/tts/kokoro/devezi_rir_v3_pins.h"

#include <mutex>
#include <optional>

namespace sonveil {

namespace {

std::mutex& pinsMutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<DeveziRirV3Pins>& installed() {
  static std::optional<DeveziRirV3Pins> pins;
  return pins;
}

}  // namespace

// The pinned v3 release. Its commit ids and digests describe the published repository, which
// cannot be reached from the build machines, so they are not known here: the revisions are
// placeholders and no manifest digest is given. With this table v3 fails closed ("Invalid
// pinned v3 manifest checksum") and never installs unchecked files; fill in the real values,
// all in this one place, to enable it.
const DeveziRirV3Pins& DeveziRirV3Pins::production() {
  static const DeveziRirV3Pins pins{
      .v3Revision = "0000000000000000000000000000000000000000",
      .baseRevision = "0000000000000000000000000000000000000000",
      .manifestDigests = {},
      .englishVocabBytes = 1416,
      .englishVocabDigest = "",
  };
  return pins;
}

DeveziRirV3Pins DeveziRirV3Pins::current() {
  std::lock_guard lock(pinsMutex());
  return installed() ? *installed() : production();
}

DeveziRirV3Pins DeveziRirV3Pins::replace(DeveziRirV3Pins pins) {
  std::lock_guard lock(pinsMutex());
  DeveziRirV3Pins previous = installed() ? *installed() : production();
  installed() = std::move(pins);
  return previous;
}

}  // namespace sonveil
