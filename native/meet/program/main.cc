#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "meet/command_line.h"
#include "meet/device_queries.h"
#include "meet/package_engines.h"
#include "meet/speech_engines.h"
#include "platform/audio/audio_system_pulse.h"

int main(int argc, char** argv) {
  orvik::meet::setAudioSystemFactory(
      [] { return std::shared_ptr<platform::audio::AudioSystem>(platform::audio::makePulseAudioSystem()); });
  orvik::meet::setSpeechEngines(orvik::meet::makePackageEngines());
  std::vector<std::string> args(argv, argv + argc);
  int code = orvik::meet::runMain(args);
  // Capture and sound-server threads may still run: end without tearing down statics under them.
  std::cout.flush();
  std::fflush(nullptr);
  std::_Exit(code);
}
