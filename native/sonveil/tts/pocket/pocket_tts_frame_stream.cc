#include "sonveil/tts/pocket/pocket_tts_frame_stream.h"

namespace sonveil::PocketTtsSynthesizer {

FrameStream FrameStream::start(Producer producer, platform::CancellationToken token) {
  FrameStream stream;
  stream.channel_ = std::make_shared<platform::Channel<AudioFrame>>();
  stream.token_ = token;
  stream.thread_ = std::thread([channel = stream.channel_, token, producer = std::move(producer)] {
    try {
      producer([&channel](AudioFrame frame) { channel->send(std::move(frame)); }, token);
      channel->close();
    } catch (...) {
      channel->close(std::current_exception());
    }
  });
  return stream;
}

FrameStream FrameStream::finished() {
  FrameStream stream;
  stream.channel_ = std::make_shared<platform::Channel<AudioFrame>>();
  stream.channel_->close();
  return stream;
}

FrameStream& FrameStream::operator=(FrameStream&& other) noexcept {
  if (this != &other) {
    stopAndJoin();
    channel_ = std::move(other.channel_);
    token_ = std::move(other.token_);
    thread_ = std::move(other.thread_);
  }
  return *this;
}

FrameStream::~FrameStream() { stopAndJoin(); }

std::optional<AudioFrame> FrameStream::next() {
  if (!channel_) return std::nullopt;
  return channel_->receive();
}

std::vector<AudioFrame> FrameStream::collect() {
  std::vector<AudioFrame> frames;
  while (auto frame = next()) frames.push_back(std::move(*frame));
  return frames;
}

void FrameStream::cancel() {
  if (channel_) token_.cancel();
}

void FrameStream::stopAndJoin() {
  if (!channel_) return;  // empty or moved from
  token_.cancel();
  if (thread_.joinable()) thread_.join();
}

}  // namespace sonveil::PocketTtsSynthesizer
