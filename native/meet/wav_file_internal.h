#pragma once

// Steps of the WAV writer that tests reach.
namespace orvik::meet::wav_file_steps {

// Runs inside every append, between the write of its samples and the header's count of them
// (with the writes held); none when null. A test holds a writer there.
void setBetweenWrites(void (*step)());

}  // namespace orvik::meet::wav_file_steps
