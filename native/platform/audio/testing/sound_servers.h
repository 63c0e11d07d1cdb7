#pragma once

// Daemon tests run once on each sound server: TEST_P suites instantiated with soundServers()
// and named by SoundServerName (".../PulseAudio", ".../PipeWire"). A fixture skips, with the
// reason, where PulseDaemon::missing() says its server can't run.
#include <gtest/gtest.h>

#include "platform/audio/testing/pulse_daemon.h"

namespace platform::audio::testing {

inline void PrintTo(SoundServer server, std::ostream* out) { *out << serverName(server); }

inline auto soundServers() { return ::testing::Values(SoundServer::pulseaudio, SoundServer::pipewire); }

struct SoundServerName {
  std::string operator()(const ::testing::TestParamInfo<SoundServer>& info) const { return serverName(info.param); }
};

}  // namespace platform::audio::testing
