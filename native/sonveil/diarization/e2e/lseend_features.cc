#include "sonveil/diarization/e2e/lseend_features.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace sonveil {

// ---- StreamingChunkQueue ----

StreamingChunkQueue::StreamingChunkQueue(std::int64_t chunkLength, std::int64_t leftContextLength,
                                         std::int64_t rightContextLength, std::int64_t stride)
    : stride(stride),
      contextFloats((leftContextLength + rightContextLength) * stride),
      chunkFloats(chunkLength * stride),
      paddedChunkFloats(chunkLength * stride + (leftContextLength + rightContextLength) * stride),
      leftContextFloats(leftContextLength * stride) {
  buffer.reserve(static_cast<std::size_t>(std::max<std::int64_t>(2 * paddedChunkFloats, leftContextFloats)));
  buffer.assign(static_cast<std::size_t>(leftContextFloats), 0.0f);
}

namespace {
void makeRoom(StreamingChunkQueue& q, std::size_t incoming) {
  if (q.buffer.capacity() < q.buffer.size() + incoming && q.head > 0) {
    q.buffer.erase(q.buffer.begin(), q.buffer.begin() + q.head);
    q.head = 0;
  }
}
}  // namespace

void StreamingChunkQueue::append(std::span<const float> values) {
  makeRoom(*this, values.size());
  buffer.insert(buffer.end(), values.begin(), values.end());
}

void StreamingChunkQueue::appendRepeated(float value, std::int64_t count) {
  if (count <= 0) return;
  makeRoom(*this, static_cast<std::size_t>(count));
  buffer.insert(buffer.end(), static_cast<std::size_t>(count), value);
}

std::int64_t StreamingChunkQueue::readyChunks() const {
  if (chunkFloats <= 0) return 0;
  return std::max<std::int64_t>(0, (unreadFloats() - contextFloats) / chunkFloats);
}

std::optional<std::vector<float>> StreamingChunkQueue::popNextChunk() {
  if (unreadFloats() < paddedChunkFloats) return std::nullopt;
  std::vector<float> window(buffer.begin() + head, buffer.begin() + head + paddedChunkFloats);
  head += chunkFloats;
  return window;
}

std::optional<std::vector<float>> StreamingChunkQueue::popAllChunks() {
  if (unreadFloats() < paddedChunkFloats || chunkFloats <= 0) return std::nullopt;
  const std::int64_t k = (unreadFloats() - contextFloats) / chunkFloats;
  std::vector<float> window(buffer.begin() + head, buffer.begin() + head + k * chunkFloats + contextFloats);
  head += k * chunkFloats;
  return window;
}

void StreamingChunkQueue::reset() {
  head = 0;
  buffer.clear();
  buffer.insert(buffer.end(), static_cast<std::size_t>(leftContextFloats), 0.0f);
}

// ---- LSEENDFeatureProvider ----

namespace {
// The sizes below multiply metadata fields: only bounded ones may reach them.
const LSEENDMetadata& validated(const LSEENDMetadata& m) {
  m.validate();
  return m;
}

StreamingChunkQueue melQueueFor(const LSEENDMetadata& m) {
  return StreamingChunkQueue(m.subsampling * m.chunkSize, m.contextSize, m.contextSize + 1 - m.subsampling, m.nMels);
}
StreamingChunkQueue audioQueueFor(const LSEENDMetadata& m) {
  return StreamingChunkQueue(m.subsampling * m.chunkSize * m.hopLength, m.nFFT() / 2, m.nFFT() / 2 - m.hopLength, 1);
}
}  // namespace

LSEENDFeatureProvider::LSEENDFeatureProvider(const LSEENDMetadata& m, std::optional<Snapshot> restoringFrom)
    : metadata_(validated(m)),
      melSpectrogram_(static_cast<int>(m.sampleRate), static_cast<int>(m.nMels), static_cast<int>(m.nFFT()),
                      static_cast<int>(m.hopLength), static_cast<int>(m.winLength), 0.0f, 0, 1e-10f,
                      AudioMelSpectrogram::LogFloorMode::clamped, true),
      converter_(static_cast<double>(m.sampleRate)),
      melQueue_(melQueueFor(m)),
      audioQueue_(audioQueueFor(m)),
      cmnMean_(static_cast<std::size_t>(m.nMels), 0.0f),
      // One unit in the last place below the float nearest to log10(e).
      log10Scale_(std::bit_cast<float>(std::uint32_t{0x3EDE5BD8})),
      flushSampleCount_(m.hopLength * (m.subsampling * m.convDelay + m.contextSize) + m.nFFT() / 2),
      chunkFrames_(m.chunkSize),
      nMels_(m.nMels) {
  decoderMask_.assign(static_cast<std::size_t>(m.convDelay), 0.0f);
  decoderMask_.insert(decoderMask_.end(), static_cast<std::size_t>(m.chunkSize), 1.0f);
  if (restoringFrom) {
    input_ = std::make_unique<LSEENDInput>(m, restoringFrom->state);
    melQueue_ = std::move(restoringFrom->melQueue);
    audioQueue_ = std::move(restoringFrom->audioQueue);
    cmnMean_ = std::move(restoringFrom->cmnMean);
    cmnCount_ = restoringFrom->cmnCount;
    decoderMaskEnd_ = restoringFrom->decoderMaskEnd;
  } else {
    input_ = std::make_unique<LSEENDInput>(m, std::nullopt);
  }
}

std::int64_t LSEENDFeatureProvider::readyChunks() const {
  std::lock_guard guard(lock_);
  return melQueue_.readyChunks();
}

void LSEENDFeatureProvider::enqueueAudio(std::span<const float> samples, std::optional<double> sampleRate,
                                         bool eagerPreprocessing) {
  std::lock_guard guard(lock_);
  if (!sampleRate) {
    audioQueue_.append(samples);
  } else if (!samples.empty()) {
    if (*sampleRate != converter_.targetFormat().sampleRate) {
      const std::vector<float> converted =
          converter_.resampleWithAVAudio(samples, *sampleRate, converter_.targetFormat().sampleRate);
      audioQueue_.append(converted);
    } else {
      audioQueue_.append(samples);
    }
  }
  if (eagerPreprocessing) processAudioQueueLocked();
}

std::int64_t LSEENDFeatureProvider::enqueueAudioFile(const std::filesystem::path& file) {
  const std::vector<float> samples = converter_.resampleAudioFile(file);
  return enqueueSamplesAndProcess(samples);
}

std::int64_t LSEENDFeatureProvider::enqueueSamplesAndProcess(std::span<const float> samples) {
  std::lock_guard guard(lock_);
  audioQueue_.append(samples);
  processAudioQueueLocked();
  return static_cast<std::int64_t>(samples.size());
}

void LSEENDFeatureProvider::processAudioQueueLocked() {
  const std::optional<std::vector<float>> window = audioQueue_.popAllChunks();
  if (!window) return;
  auto mel = melSpectrogram_.computeFlatTransposed(*window, 0.0f, AudioMelSpectrogram::PaddingMode::prePadded);
  const std::int64_t frames = mel.melLength;
  std::vector<float>& x = mel.mel;
  const auto bins = static_cast<std::size_t>(nMels_);
  x.resize(static_cast<std::size_t>(frames) * bins);
  for (float& v : x) v *= log10Scale_;
  for (std::int64_t f = 0; f < frames; ++f) {
    cmnCount_ += 1;
    const float w = 1.0f / static_cast<float>(cmnCount_);
    float* frame = x.data() + static_cast<std::size_t>(f) * bins;
    for (std::size_t j = 0; j < bins; ++j) {
      cmnMean_[j] = cmnMean_[j] + w * (frame[j] - cmnMean_[j]);
      frame[j] = frame[j] - cmnMean_[j];
    }
  }
  melQueue_.append(x);
}

void LSEENDFeatureProvider::drainRightContextWithSilence(bool flush) {
  std::lock_guard guard(lock_);
  audioQueue_.appendRepeated(0.0f, flushSampleCount_);
  const std::int64_t chunk = audioQueue_.chunkFloats;
  const std::int64_t pending = std::max<std::int64_t>(0, audioQueue_.unreadFloats() - audioQueue_.contextFloats);
  audioQueue_.appendRepeated(0.0f, (chunk - pending % chunk) % chunk);
  if (flush) processAudioQueueLocked();
}

LSEENDInput* LSEENDFeatureProvider::emitNextChunk() {
  std::lock_guard guard(lock_);
  processAudioQueueLocked();
  const std::optional<std::vector<float>> window = melQueue_.popNextChunk();
  if (!window) return nullptr;
  const auto maskCount = static_cast<std::int64_t>(decoderMask_.size());
  const std::int64_t end = std::min(maskCount, decoderMaskEnd_ + chunkFrames_);
  decoderMaskEnd_ = end;
  const std::int64_t start = end - chunkFrames_;
  const std::int64_t warmup = std::min(chunkFrames_, maskCount - end);
  input_->loadInputs(*window, std::span(decoderMask_).subspan(static_cast<std::size_t>(start),
                                                              static_cast<std::size_t>(chunkFrames_)),
                     warmup);
  return input_.get();
}

LSEENDFeatureProvider::Snapshot LSEENDFeatureProvider::takeSnapshot() const {
  std::lock_guard guard(lock_);
  return Snapshot{input_->state().copy(), melQueue_, audioQueue_, cmnMean_, cmnCount_, decoderMaskEnd_};
}

void LSEENDFeatureProvider::rollback(Snapshot snapshot, bool keepingState) {
  std::lock_guard guard(lock_);
  if (!keepingState) input_->setState(std::move(snapshot.state));
  melQueue_ = std::move(snapshot.melQueue);
  audioQueue_ = std::move(snapshot.audioQueue);
  cmnMean_ = std::move(snapshot.cmnMean);
  cmnCount_ = snapshot.cmnCount;
  decoderMaskEnd_ = snapshot.decoderMaskEnd;
}

void LSEENDFeatureProvider::reset() {
  std::lock_guard guard(lock_);
  std::fill(cmnMean_.begin(), cmnMean_.end(), 0.0f);
  cmnCount_ = 0;
  decoderMaskEnd_ = 0;
  audioQueue_.reset();
  melQueue_.reset();
  input_->resetState();
}

StreamingChunkQueue LSEENDFeatureProvider::melQueue() const {
  std::lock_guard guard(lock_);
  return melQueue_;
}
StreamingChunkQueue LSEENDFeatureProvider::audioQueue() const {
  std::lock_guard guard(lock_);
  return audioQueue_;
}
std::int64_t LSEENDFeatureProvider::cmnCount() const {
  std::lock_guard guard(lock_);
  return cmnCount_;
}
std::int64_t LSEENDFeatureProvider::decoderMaskEnd() const {
  std::lock_guard guard(lock_);
  return decoderMaskEnd_;
}

}  // namespace sonveil
