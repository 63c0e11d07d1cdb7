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

namespace {

using coreml::DataType;
using coreml::MLMultiArray;

[[noreturn]] void die(const std::string& message) {
  std::cerr << "coreml-run: " << message << "\n";
  std::exit(2);
}

std::string field(const std::string& header, const std::string& key) {
  auto at = header.find("'" + key + "'");
  if (at == std::string::npos) die("npy header has no " + key);
  at = header.find(':', at);
  if (at == std::string::npos) die("bad npy header");
  ++at;
  while (at < header.size() && header[at] == ' ') ++at;
  if (header[at] == '\'') {
    auto end = header.find('\'', at + 1);
    return header.substr(at + 1, end - at - 1);
  }
  if (header[at] == '(') return header.substr(at, header.find(')', at) - at + 1);
  return header.substr(at, header.find_first_of(",}", at) - at);
}

std::shared_ptr<MLMultiArray> readNpy(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) die("cannot open " + path);
  char magic[8];
  in.read(magic, 8);
  if (!in || std::memcmp(magic, "\x93NUMPY", 6) != 0) die(path + " is not a .npy file");
  uint32_t headerLen = 0;
  if (magic[6] == 1) {
    uint16_t h;
    in.read(reinterpret_cast<char*>(&h), 2);
    headerLen = h;
  } else {
    in.read(reinterpret_cast<char*>(&headerLen), 4);
  }
  if (!in || headerLen > 65536) die(path + ": bad header");
  std::string header(headerLen, '\0');
  in.read(header.data(), headerLen);
  const std::string descr = field(header, "descr");
  if (field(header, "fortran_order") != "False") die(path + ": only C order is supported");
  std::vector<int64_t> shape;
  std::string dims = field(header, "shape");
  for (size_t k = 0; k < dims.size();) {
    if (std::isdigit(static_cast<unsigned char>(dims[k]))) {
      size_t used = 0;
      shape.push_back(std::stoll(dims.substr(k), &used));
      k += used;
    } else {
      ++k;
    }
  }
  DataType type;
  if (descr == "<f4") type = DataType::Float32;
  else if (descr == "<f2") type = DataType::Float16;
  else if (descr == "<f8") type = DataType::Float64;
  else if (descr == "<i4") type = DataType::Int32;
  else die(path + ": unsupported dtype " + descr);
  auto array = MLMultiArray::make(shape, type);
  const auto bytes = static_cast<std::streamsize>(array->count() * static_cast<int64_t>(coreml::elementSize(type)));
  in.read(static_cast<char*>(array->dataPointer()), bytes);
  if (in.gcount() != bytes) die(path + " is truncated");
  return array;
}

void writeNpy(const std::string& path, const MLMultiArray& a) {
  const char* descr = a.dataType() == DataType::Float16 ? "<f2" : a.dataType() == DataType::Float64 ? "<f8"
                      : a.dataType() == DataType::Int32   ? "<i4" : "<f4";
  std::string dims;
  for (size_t k = 0; k < a.shape().size(); ++k) dims += std::to_string(a.shape()[k]) + (a.shape().size() == 1 ? "," : k + 1 < a.shape().size() ? ", " : "");
  std::string header = std::string("{'descr': '") + descr + "', 'fortran_order': False, 'shape': (" + dims + "), }";
  while ((10 + header.size() + 1) % 64 != 0) header += ' ';
  header += '\n';
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write("\x93NUMPY\x01\x00", 8);
  const uint16_t len = static_cast<uint16_t>(header.size());
  out.write(reinterpret_cast<const char*>(&len), 2);
  out << header;
  // Logical order, whatever the strides.
  for (int64_t k = 0; k < a.count(); ++k) {
    const double v = a.value(k);
    switch (a.dataType()) {
      case DataType::Float16: { uint16_t h = coreml::floatToHalf(static_cast<float>(v)); out.write(reinterpret_cast<char*>(&h), 2); break; }
      case DataType::Float32: { float f = static_cast<float>(v); out.write(reinterpret_cast<char*>(&f), 4); break; }
      case DataType::Float64: out.write(reinterpret_cast<const char*>(&v), 8); break;
      case DataType::Int32: { int32_t i = static_cast<int32_t>(v); out.write(reinterpret_cast<char*>(&i), 4); break; }
    }
  }
  if (!out) die("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) die("usage: coreml-run MODEL.mlmodelc|MODEL.mlpackage [--describe] [--function NAME] [--input NAME=FILE.npy]... [--output-dir DIR]");
  std::string modelPath = argv[1], outputDir = ".";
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
        inputs[spec.substr(0, eq)] = coreml::MLFeatureValue(readNpy(spec.substr(eq + 1)));
      } else {
        die("unknown argument " + arg);
      }
    }
    // A package is compiled into a temporary folder that goes away once the model is loaded.
    std::shared_ptr<coreml::MLModel> model;
    if (std::filesystem::exists(std::filesystem::path(modelPath) / "Manifest.json")) {
      const auto compiled = coreml::MLModel::compileModel(modelPath);
      try {
        model = coreml::MLModel::load(compiled, config);
      } catch (...) {
        std::filesystem::remove_all(compiled);
        throw;
      }
      std::filesystem::remove_all(compiled);
    } else {
      model = coreml::MLModel::load(modelPath, config);
    }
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
        writeNpy(path, *a);
        std::cout << name << " -> " << path << "\n";
      }
    }
  } catch (const std::exception& e) {
    die(platform::describe(e));
  }
  return 0;
}
