#include <dlfcn.h>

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

extern "C" void openblas_set_num_threads(int);

int main(int argc, char** argv) {
  // The models run many small products, one chunk at a time on each side: OpenBLAS's worker
  // threads cost far more than they give there, and on a busy machine they make the detector
  // fall behind the recording. One thread, unless the user chose otherwise. The library has
  // already started its workers while loading; at one thread they would only sit there, each
  // holding a stack and the library's 60 KB thread-local block, so they are ended (the library
  // does the same before a fork). Only threaded builds of the library have the call.
  if (!std::getenv("OPENBLAS_NUM_THREADS")) {
    openblas_set_num_threads(1);
    if (auto endWorkers = reinterpret_cast<void (*)()>(::dlsym(RTLD_DEFAULT, "blas_thread_shutdown_"))) endWorkers();
  }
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
