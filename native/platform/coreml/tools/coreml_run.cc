// coreml-run: runs a compiled model folder (or a model package, compiled first) on .npy
// inputs and writes .npy outputs.
//
//   coreml-run MODEL.mlmodelc|MODEL.mlpackage --describe
//   coreml-run MODEL.mlmodelc|MODEL.mlpackage [--function NAME] --input NAME=FILE.npy ... [--output-dir DIR]

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "platform/base/error.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/npy_file.h"

namespace {

[[noreturn]] void die(const std::string& message) {
  std::cerr << "coreml-run: " << message << "\n";
  std::exit(2);
}

const char* const kUsage =
    "usage: coreml-run MODEL.mlmodelc|MODEL.mlpackage [--describe] [--function NAME] "
    "[--input NAME=FILE.npy]... [--output-dir DIR]";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) die(kUsage);
  std::string modelPath = argv[1], outputDir = ".";
  if (modelPath == "--help" || modelPath == "-h") {
    std::cout << kUsage << "\n";
    return 0;
  }
  if (modelPath.starts_with("-")) die("unknown argument " + modelPath + "\n" + kUsage);
  bool describe = false;
  coreml::MLModelConfiguration config;
  std::map<std::string, coreml::MLFeatureValue> inputs;
  try {
    for (int k = 2; k < argc; ++k) {
      std::string arg = argv[k];
      if (arg == "--describe") {
        describe = true;
      } else if (arg == "--function" && k + 1 < argc) {
        config.functionName = argv[++k];
      } else if (arg == "--output-dir" && k + 1 < argc) {
        outputDir = argv[++k];
      } else if (arg == "--input" && k + 1 < argc) {
        std::string spec = argv[++k];
        auto eq = spec.find('=');
        if (eq == std::string::npos) die("--input needs NAME=FILE.npy");
        inputs[spec.substr(0, eq)] = coreml::MLFeatureValue(coreml::readNpy(spec.substr(eq + 1)));
      } else {
        die("unknown argument " + arg);
      }
    }
    // A package is compiled into a temporary folder that goes away once the model is loaded.
    const auto model = std::filesystem::exists(std::filesystem::path(modelPath) / "Manifest.json")
                           ? coreml::MLModel::loadPackage(modelPath, config)
                           : coreml::MLModel::load(modelPath, config);
    if (describe) {
      std::cout << model->modelDescription().describe();
      if (inputs.empty()) return 0;
    }
    auto state = model->modelDescription().states.empty() ? nullptr : model->makeState();
    coreml::MLDictionaryFeatureProvider provider(inputs);
    auto out = state ? model->prediction(provider, *state) : model->prediction(provider);
    for (const auto& [name, value] : out->dictionary()) {
      if (auto a = value.multiArrayValue()) {
        const std::string path = outputDir + "/" + name + ".npy";
        coreml::writeNpy(path, *a);
        std::cout << name << " -> " << path << "\n";
      }
    }
  } catch (const std::exception& e) {
    die(platform::describe(e));
  }
  return 0;
}
