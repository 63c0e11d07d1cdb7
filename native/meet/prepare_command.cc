#include <cstdlib>

#include "meet/commands.h"
#include "meet/event_writer.h"
#include "meet/memory.h"
#include "meet/speech_engines.h"
#include "platform/base/error.h"

namespace orvik::meet {

void runPrepare() {
  // Its failures are event lines, memory running out too.
  reportOutOfMemoryAsEvent();
  // The diarization models are not fetched when the speech model failed.
  try {
    speechEngines().loadSegmenter();
    speechEngines().prepareDiarizer();
  } catch (const std::exception& e) {
    emit(Object{{"error", platform::describe(e)}});
    std::_Exit(1);
  }
  emit(Object{{"ready", true}});
}

}  // namespace orvik::meet
