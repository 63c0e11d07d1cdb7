#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "meet/command_line.h"
#include "meet/device_queries.h"
#include "meet/package_engines.h"
#include "meet/speech_engines.h"
#include "meet/stop_signals.h"
#include "platform/audio/audio_system_pulse.h"

namespace {

// Runs before any library is initialized: a SIGTERM or SIGINT that comes while the program
// loads waits until the command decides what it does, instead of ending a recording that has
// not yet had the chance to write its files.
void holdStopSignalsAtLoad(int, char**, char**) { orvik::meet::holdStopSignals(); }
__attribute__((section(".preinit_array"), used)) void (*const kHoldStopSignals)(int, char**, char**) =
    holdStopSignalsAtLoad;

}  // namespace

int main(int argc, char** argv) {
  // The models run many small products, one chunk at a time on each side: OpenBLAS's worker
  // threads cost far more than they give there, and on a busy machine they make the detector
  // fall behind the recording. One thread, unless the user chose otherwise. OpenBLAS reads the
  // setting when it loads, which is on its first use (see blas_on_demand.cc), so at one thread
  // it never starts a worker.
  setenv("OPENBLAS_NUM_THREADS", "1", 0);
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
