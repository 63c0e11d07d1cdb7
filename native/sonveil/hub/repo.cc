#include "sonveil/hub/repo.h"

#include <utility>

#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {
namespace {

// Parent folders of the rows that share one hub repository and are stored side by side.
constexpr std::string_view kEouParent = "parakeet-eou-streaming";
constexpr std::string_view kNemotronStreamingParent = "nemotron-streaming-en";
constexpr std::string_view kLseendParent = "ls-eend";
constexpr std::string_view kCohereParent = "cohere-transcribe";

// The diarization models are pinned to one commit, so that a new upload cannot change the
// models underneath the clustering thresholds tuned for them.
constexpr std::string_view kDiarizerRevision = "78045e85d8689b1d7fd8634ca85880d8867ce4c2";
constexpr std::string_view kMainRevision = "main";

enum class FolderRule {
  defaultName,     // name without "-coreml"
  repositoryName,  // the repository name as it is, "-coreml" kept
  sameAsName,      // R/variant
  own,             // a fixed folder of its own (maybe parent/leaf)
};

struct RowSource {
  std::string_view caseName;
  std::string_view repository;  // R
  std::string_view variant;     // appended to R in `name`; empty for none
  std::string_view subPath;     // empty for none
  FolderRule folderRule;
  std::string_view ownFolderParent;  // for FolderRule::own: parent folder, or the whole name
  std::string_view ownFolderLeaf;    // for FolderRule::own: last component, empty for none
  bool pinned = false;
};

using F = FolderRule;

// One entry per Repo case, in declaration order.
constexpr std::array<RowSource, Repo::count> kRows{{
    {"quilletForms", "quillet-forms-coreml", "", "", F::defaultName, "", ""},
    {"vad", "silero-vad-coreml", "", "", F::defaultName, "", ""},
    {"clarent", "clarent-coreml", "", "", F::defaultName, "", ""},
    {"parakeetV3", "parakeet-tdt-0.6b-v3-coreml", "", "", F::defaultName, "", ""},
    {"parakeetBrisk", "parakeet-brisk-coreml", "", "", F::defaultName, "", ""},
    {"parakeetSummit", "parakeet-summit-coreml", "", "", F::defaultName, "", ""},
    {"tessel2", "tessel-2-coreml", "", "", F::defaultName, "", ""},
    {"parakeetV2", "parakeet-tdt-0.6b-v2-coreml", "", "", F::defaultName, "", ""},
    {"parakeetCtc110m", "parakeet-ctc-110m-coreml", "", "", F::repositoryName, "", ""},
    {"parakeetCtc06b", "parakeet-ctc-0.6b-coreml", "", "", F::repositoryName, "", ""},
    {"senseVoiceSmall", "sensevoice-small-coreml", "", "", F::defaultName, "", ""},
    {"campPlus", "campplus-speaker-embedding-coreml", "", "", F::defaultName, "", ""},
    {"fsmnVad", "fsmn-vad-coreml", "", "", F::defaultName, "", ""},
    {"paraformerLargeZh", "paraformer-large-zh-coreml", "", "", F::defaultName, "", ""},
    {"parakeetJa", "parakeet-tdt-ja-coreml", "", "", F::own, "parakeet-tdt-ja", ""},
    {"parakeetEou160", "parakeet-realtime-eou-120m-coreml", "160ms", "160ms", F::own, kEouParent, "160ms"},
    {"parakeetEou320", "parakeet-realtime-eou-120m-coreml", "320ms", "320ms", F::own, kEouParent, "320ms"},
    {"parakeetEou1280", "parakeet-realtime-eou-120m-coreml", "1280ms", "1280ms", F::own, kEouParent, "1280ms"},
    {"nemotronStreaming2240", "nemotron-speech-streaming-en-0.6b-coreml", "2240ms", "nemotron_coreml_2240ms", F::own,
     kNemotronStreamingParent, "2240ms"},
    {"nemotronStreaming1120", "nemotron-speech-streaming-en-0.6b-coreml", "1120ms", "nemotron_coreml_1120ms", F::own,
     kNemotronStreamingParent, "1120ms"},
    {"nemotronStreaming560", "nemotron-speech-streaming-en-0.6b-coreml", "560ms", "nemotron_coreml_560ms", F::own,
     kNemotronStreamingParent, "560ms"},
    {"parakeetUnified", "parakeet-unified-en-0.6b-coreml", "", "", F::defaultName, "", ""},
    {"nemotronMultilingual", "nemotron-streaming-multilingual-coreml", "", "", F::own,
     "nemotron-multilingual", ""},
    {"diarizer", "speaker-diarization-coreml", "", "", F::defaultName, "", "", true},
    {"kokoro", "kokoro-82m-coreml", "", "", F::own, "kokoro", ""},
    {"deveziRir", "kokoro-82m-coreml", "ANE", "ANE", F::sameAsName, "", ""},
    {"deveziRirZh", "kokoro-82m-coreml", "ANE-zh", "ANE-zh", F::sameAsName, "", ""},
    {"deveziRirJa", "kokoro-82m-coreml", "ANE-ja", "ANE-ja", F::sameAsName, "", ""},
    {"sortformer", "sortformer-diarizer-coreml", "", "", F::own, "sortformer", ""},
    {"nemotron3Diarization", "nemotron-3-diarization-coreml", "", "", F::defaultName, "", ""},
    {"lseendAmi", "ls-eend-diarizer-coreml", "optimized/ami", "optimized/ami", F::own, kLseendParent, "ami"},
    {"lseendCallHome", "ls-eend-diarizer-coreml", "optimized/ch", "optimized/ch", F::own, kLseendParent, "ch"},
    {"lseendDihard2", "ls-eend-diarizer-coreml", "optimized/dih2", "optimized/dih2", F::own, kLseendParent,
     "dih2"},
    {"lseendDihard3", "ls-eend-diarizer-coreml", "optimized/dih3", "optimized/dih3", F::own, kLseendParent,
     "dih3"},
    {"pocketTts", "pocket-tts-coreml", "", "", F::defaultName, "", ""},
    {"multilingualG2p", "charsiu-g2p-multilingual-coreml", "", "", F::defaultName, "", ""},
    {"parakeetTdtCtc110m", "parakeet-tdt-ctc-110m-coreml", "", "", F::defaultName, "", ""},
    {"cohereTranscribeCoreml", "cohere-transcribe-coreml", "q8", "q8", F::own, kCohereParent, "q8"},
    {"canary1bV2", "canary-1b-v2-coreml", "", "", F::defaultName, "", ""},
    {"styletts2", "styletts2-coreml", "iteration_3/compiled", "iteration_3/compiled", F::own, "styletts2", ""},
    {"supertonic3", "supertonic-3-coreml", "", "", F::defaultName, "", ""},
    {"neuTts", "neutts-2e-coreml", "", "", F::defaultName, "", ""},
    {"luxtts", "luxtts-coreml", "", "", F::defaultName, "", ""},
    {"moravinMicro", "moravin-tts-coreml", "micro", "micro", F::sameAsName, "", ""},
    {"moravinNano", "moravin-tts-coreml", "nano", "nano", F::sameAsName, "", ""},
    {"varnelInt8", "varnel-tts-coreml", "int8", "int8", F::sameAsName, "", ""},
    {"varnelFp32", "varnel-tts-coreml", "fp32", "fp32", F::sameAsName, "", ""},
    {"chatterbox", "chatterbox-multilingual-coreml", "", "", F::defaultName, "", ""},
    {"chatterboxNano", "chatterbox-nano-coreml", "", "", F::defaultName, "", ""},
}};

struct Row {
  std::string rawValue;
  std::string name;
  std::string remotePath;
  std::optional<std::string> subPath;
  std::string folderName;
  std::string revision;
};

std::string joined(std::string_view a, std::string_view b) {
  std::string out(a);
  out += '/';
  out += b;
  return out;
}

const std::array<Row, Repo::count>& rows() {
  static const std::array<Row, Repo::count> table = [] {
    std::array<Row, Repo::count> out;
    for (std::size_t i = 0; i < Repo::count; ++i) {
      const RowSource& source = kRows[i];
      Row& row = out[i];
      row.name = source.variant.empty() ? std::string(source.repository) : joined(source.repository, source.variant);
      row.rawValue = joined(Repo::organization, row.name);
      row.remotePath = joined(Repo::organization, source.repository);
      if (!source.subPath.empty()) row.subPath = std::string(source.subPath);
      switch (source.folderRule) {
        case FolderRule::defaultName: row.folderName = Repo::defaultFolderName(row.name); break;
        case FolderRule::repositoryName: row.folderName = std::string(source.repository); break;
        case FolderRule::sameAsName: row.folderName = row.name; break;
        case FolderRule::own:
          row.folderName = source.ownFolderLeaf.empty() ? std::string(source.ownFolderParent)
                                                      : joined(source.ownFolderParent, source.ownFolderLeaf);
          break;
      }
      row.revision = std::string(source.pinned ? kDiarizerRevision : kMainRevision);
    }
    return out;
  }();
  return table;
}

const Row& rowOf(Repo repo) { return rows()[static_cast<std::size_t>(repo.tag())]; }

}  // namespace

const std::array<Repo, Repo::count>& Repo::allCases() {
  static constexpr std::array<Repo, count> cases = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Repo, count>{Repo(static_cast<Case>(I))...};
  }(std::make_index_sequence<count>());
  return cases;
}

const std::string& Repo::rawValue() const { return rowOf(*this).rawValue; }

std::optional<Repo> Repo::fromRawValue(std::string_view text) { return caseWithRawValue<Repo>(text); }

const std::string& Repo::name() const { return rowOf(*this).name; }
const std::string& Repo::remotePath() const { return rowOf(*this).remotePath; }
const std::optional<std::string>& Repo::subPath() const { return rowOf(*this).subPath; }
const std::string& Repo::folderName() const { return rowOf(*this).folderName; }
const std::string& Repo::revision() const { return rowOf(*this).revision; }
std::string_view Repo::caseName() const { return kRows[static_cast<std::size_t>(tag())].caseName; }

std::string Repo::defaultFolderName(std::string_view name) {
  constexpr std::string_view marker = "-coreml";
  std::string out;
  out.reserve(name.size());
  std::size_t pos = 0;
  while (pos < name.size()) {
    if (name.substr(pos, marker.size()) == marker) {
      pos += marker.size();
    } else {
      out += name[pos++];
    }
  }
  return out;
}

}  // namespace sonveil
