#pragma once

#include <map>
#include <string>
#include <vector>

namespace sonveil {

struct DERSpeakerSegment {
  std::string speaker;
  double start;  // seconds
  double end;    // seconds
  bool operator==(const DERSpeakerSegment&) const = default;
};

struct DERResult {
  double der;             // (confusion + falseAlarm + miss) / totalRefSpeech, 0 without reference speech
  double confusion;       // seconds
  double falseAlarm;      // seconds
  double miss;            // seconds
  double totalRefSpeech;  // speaker-seconds
  std::map<std::string, std::string> mapping;  // hypothesis label → reference label
};

// Diarization error rate of a hypothesis against a reference on a common frame grid: labels are
// matched one to one by largest frame overlap, frames within the collar around reference
// boundaries are not scored, and each scored frame counts missed, false-alarm and confused
// speakers.
struct DiarizationDER {
  // Throws std::invalid_argument for a frame step that is not above 0, a negative or non-finite
  // collar, or segment times whose frame count is not finite or out of range.
  static DERResult compute(const std::vector<DERSpeakerSegment>& ref, const std::vector<DERSpeakerSegment>& hyp,
                           double frameStep, double collar);
};

}  // namespace sonveil
