#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/concurrency/cancellation.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/tts/supertonic3/supertonic3_config.h"

namespace sonveil::Supertonic3ResourceDownloader {

// The model folder <root>/supertonic-3, root being `directory` or the synthesis cache root +
// "Models". Downloads the variant's files from the hub unless every one is already whole on
// disk. Throws Supertonic3Error::downloadFailed when the download fails.
std::filesystem::path ensureModels(const std::optional<std::filesystem::path>& directory,
                                   const std::optional<std::string>& veVariant,
                                   const ProgressHandler& progressHandler = nullptr,
                                   const platform::CancellationToken& cancel = platform::CancellationToken());

// The voice's style file in the model folder, fetched alone when it is not there yet.
std::filesystem::path downloadVoiceStyle(Supertonic3Voice voice, const std::optional<std::filesystem::path>& directory,
                                         const ProgressHandler& progressHandler = nullptr,
                                         const platform::CancellationToken& cancel = platform::CancellationToken());

// downloadVoiceStyle, then Supertonic3VoiceStyle::load.
Supertonic3VoiceStyle loadVoiceStyle(Supertonic3Voice voice, const std::optional<std::filesystem::path>& directory,
                                     const ProgressHandler& progressHandler = nullptr,
                                     const platform::CancellationToken& cancel = platform::CancellationToken());

}  // namespace sonveil::Supertonic3ResourceDownloader
