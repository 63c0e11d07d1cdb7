// pelk-whisper-encoder <model> [<folder>]: writes the audio encoder of a whisper model (f32 or
// f16 weights) as the compiled encoder folder that `pelk-whisper <model> --ane` runs; by
// default beside the model, where pelk-whisper looks for it.
#include <cstdio>
#include <exception>
#include <string>

#include "whisper/encoder_folder/encoder_folder_writer.h"
#include "whisper/startup_rules.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: pelk-whisper-encoder <model> [<folder>]\n", stderr);
    return 2;
  }
  const std::string model = argv[1];
  const std::string folder = argc == 3 ? argv[2] : pelk::encoderPathFor(model);
  try {
    pelk::writeEncoderFolder(model, folder);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pelk-whisper-encoder: %s\n", e.what());
    return 1;
  }
  std::printf("%s\n", folder.c_str());
  return 0;
}
