// Model packages: compiled and run against the same network written directly as a compiled
// folder; damaged and hostile packages; optional-input defaults; ignored attributes; coreml-run.

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/coreml/mil_writer.h"
#include "platform/coreml/proto/model_spec.pb.h"
#include "platform/coreml/tests/test_support.h"

namespace coreml {
namespace {
namespace package_test {

namespace fs = std::filesystem;
using test::TempDir;
using testing::Dialect;
using testing::ModelBuilder;
using testing::OutSpec;
using testing::Var;
using testing::ints;

// A network touching every kind of value a package carries: blob weights (fp32, fp16, int4),
// inline constants of several types, a constexpr op, a loop with a list, a cond, fp16 math.
ModelBuilder richModel(const std::string& opset, Dialect dialect) {
  ModelBuilder b(opset, dialect);
  auto x = b.input("x", DataType::Float32, {2, 8}, testing::Flexibility{.ranges = {{1, 4}, {8, 8}}});
  auto w = b.constant("w", test::randomValues(4 * 8, 41), {4, 8});
  auto w16 = b.constant("w16", test::randomValues(4 * 4, 42), {4, 4}, DataType::Float16);
  auto q = b.blob("q", "int4", {4, 4}, {-8, -3, 0, 7, 1, 2, 3, 4, -1, -2, -3, -4, 5, 6, 7, -8});
  auto scale = b.constant("scale", {0.5f, 0.25f, 1.0f, 2.0f}, {4, 1});
  auto dq = b.op("constexpr_blockwise_shift_scale", {{"data", q}, {"scale", scale}}, OutSpec{.dtype = "fp32"});
  auto h = b.op("linear", {{"x", x}, {"weight", w}, {"bias", b.constant("bias", {0.1f, -0.2f, 0.3f, -0.4f}, {4})}});
  auto h16 = b.op("cast", {{"x", h}, {"dtype", "fp16"}}, OutSpec{.dtype = "fp16"});
  auto mixed = b.op("cast", {{"x", b.op("linear", {{"x", h16}, {"weight", w16}})}, {"dtype", "fp32"}}, OutSpec{.dtype = "fp32"});
  auto y = b.op("matmul", {{"x", mixed}, {"y", dq}});
  auto three = b.constantInt("three", {3}, {});
  auto one = b.constantInt("one", {1}, {});
  auto ls = b.op("make_list", {{"init_length", 0}, {"elem_shape", ints({2, 4})}, {"dtype", "fp32"}},
                 OutSpec{.dtype = ModelBuilder::listType("fp32", {2, 4})});
  auto loop = b.whileLoop(
      {b.constantInt("i0", {0}, {}), y, ls},
      [&](const std::vector<Var>& v) { return b.op("less", {{"x", v[0]}, {"y", three}}); },
      [&](const std::vector<Var>& v) {
        auto next = b.op("tanh", {{"x", b.op("mul", {{"x", v[1]}, {"y", 1.5}})}});
        return std::vector<Var>{b.op("add", {{"x", v[0]}, {"y", one}}), next,
                                b.op("list_write", {{"ls", v[2]}, {"index", v[0]}, {"value", next}}, OutSpec{.dtype = v[2].dtype})};
      });
  auto positive = b.op("greater", {{"x", b.op("reduce_sum", {{"x", loop[1]}})}, {"y", 0.0}});
  auto chosen = b.cond(
      positive, [&] { return std::vector<Var>{b.op("relu", {{"x", loop[1]}})}; },
      [&] { return std::vector<Var>{b.op("sigmoid", {{"x", loop[1]}})}; });
  b.output("y", chosen[0]);
  b.output("trail", b.op("list_gather", {{"ls", loop[2]}, {"indices", b.constantInt("all", {0, 1, 2}, {3})}},
                         OutSpec{.dtype = "fp32"}));
  b.metadata("com.example.kind", "rich");
  return b;
}

std::map<std::string, std::vector<float>> predictAll(const fs::path& folder) {
  auto model = MLModel::load(folder);
  auto out = model->prediction(MLDictionaryFeatureProvider({{"x", test::arrayOf(test::randomValues(16, 43), {2, 8})}}));
  std::map<std::string, std::vector<float>> values;
  for (const auto& [name, v] : out->dictionary()) values[name] = v.multiArrayValue()->toFloatVector();
  return values;
}

TEST(PackageTest, CompiledPackageMatchesTheDirectlyWrittenFolder) {
  for (const auto& [opset, dialect] : {std::pair{std::string("ios18"), Dialect::current}, {std::string("ios17"), Dialect::legacy}}) {
    SCOPED_TRACE(opset);
    TempDir dir;
    ModelBuilder b = richModel(opset, dialect);
    b.write(dir.path() / "Direct.mlmodelc");
    b.writePackage(dir.path() / "Rich.mlpackage");
    const fs::path compiled = MLModel::compileModel(dir.path() / "Rich.mlpackage");
    EXPECT_EQ(compiled.extension(), ".mlmodelc");
    EXPECT_EQ(compiled.parent_path(), fs::temp_directory_path());
    for (const char* file : {"model.mil", "weights/weight.bin", "metadata.json", "coremldata.bin", "analytics/coremldata.bin"})
      EXPECT_TRUE(fs::exists(compiled / file)) << file;
    // The caller moves the temporary folder where it wants it.
    const fs::path moved = dir.path() / "Rich.mlmodelc";
    fs::rename(compiled, moved);
    const auto direct = predictAll(dir.path() / "Direct.mlmodelc");
    EXPECT_EQ(predictAll(moved), direct);
    ASSERT_EQ(direct.at("trail").size(), 3u * 2 * 4);

    auto model = MLModel::load(moved);
    const auto& d = model->modelDescription();
    EXPECT_EQ(d.userDefinedMetadata.at("com.example.kind"), "rich");
    ASSERT_TRUE(d.input("x"));
    EXPECT_EQ(d.input("x")->shapeRange.size(), 2u);
    EXPECT_EQ(d.input("x")->shape, (std::vector<int64_t>{1, 8}));
  }
}

TEST(PackageTest, PrintedProgramsReadBackUnchanged) {
  const std::string text = richModel("ios18", Dialect::current).milText();
  const std::string once = mil::printProgram(mil::parseProgram(text));
  EXPECT_EQ(mil::printProgram(mil::parseProgram(once)), once);
  EXPECT_NE(once.find("while_loop"), std::string::npos);
}

TEST(PackageTest, OptionalInputsTakeTheirDefault) {
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {2});
  auto bias = b.optionalInput("bias", DataType::Float32, {2}, 0.5);
  b.output("y", b.op("add", {{"x", x}, {"y", bias}}));
  TempDir dir;
  b.write(dir.path() / "Direct.mlmodelc");
  b.writePackage(dir.path() / "P.mlpackage");
  const fs::path compiled = MLModel::compileModel(dir.path() / "P.mlpackage");
  for (const fs::path& folder : {dir.path() / "Direct.mlmodelc", compiled}) {
    SCOPED_TRACE(folder.string());
    auto model = MLModel::load(folder);
    ASSERT_TRUE(model->modelDescription().input("bias"));
    EXPECT_TRUE(model->modelDescription().input("bias")->isOptional);
    auto left = model->prediction(MLDictionaryFeatureProvider({{"x", test::arrayOf({1, 2}, {2})}}));
    test::expectNear(left->multiArray("y")->toFloatVector(), {1.5f, 2.5f}, 0);
    auto given = model->prediction(
        MLDictionaryFeatureProvider({{"x", test::arrayOf({1, 2}, {2})}, {"bias", test::arrayOf({10, 20}, {2})}}));
    test::expectNear(given->multiArray("y")->toFloatVector(), {11, 22}, 0);
  }
  fs::remove_all(compiled);
}

TEST(PackageTest, ClassifierOutputsLabelAndProbabilities) {
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {3});
  auto p = b.op("softmax", {{"x", x}, {"axis", 0}});
  b.rawStatement("list<string, 3> classes = const()[name = string(\"classes\"), val = list<string, 3>([\"cat\", \"dog\", \"x\\\"y\"])];");
  b.rawStatement("string label, dict<string, fp32> probs = classify(classes = classes, probabilities = " + p.name +
                 ")[name = string(\"cls\")];");
  b.output("label", Var{"label", "string", testing::Shape{}});
  b.output("probs", Var{"probs", "dict<string, fp32>", std::nullopt});
  TempDir dir;
  b.writePackage(dir.path() / "C.mlpackage");
  const fs::path compiled = MLModel::compileModel(dir.path() / "C.mlpackage");
  auto out = MLModel::load(compiled)->prediction(MLDictionaryFeatureProvider({{"x", test::arrayOf({0, 2, 1}, {3})}}));
  fs::remove_all(compiled);
  EXPECT_EQ(out->featureValue("label")->stringValue(), "dog");
  const auto probs = out->featureValue("probs")->dictionaryValue();
  ASSERT_EQ(probs.size(), 3u);
  EXPECT_NEAR(probs.at("x\"y") + probs.at("cat") + probs.at("dog"), 1.0, 1e-6);
  EXPECT_GT(probs.at("dog"), probs.at("x\"y"));
}

// Function and program attributes the runtime has no use for are accepted.
TEST(PackageTest, UnusedAttributesAreIgnored) {
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {2});
  b.output("y", b.op("relu", {{"x", x}}));
  TempDir dir;
  std::string text = b.milText();
  text.replace(text.find("[buildInfo = "), 13, "[note = string(\"extra\"), ids = tensor<int32, [2]>([1, 2]), buildInfo = ");
  text.replace(text.find(") {\n"), 4,
               ") [FlexibleShapeInformation = tuple<tuple<string, dict<string, tensor<int32, [?]>>>>"
               "(((\"DefaultShapes\", {{\"x\", [1]}})))] {\n");
  b.write(dir.path() / "M.mlmodelc");
  std::ofstream(dir.path() / "M.mlmodelc" / "model.mil", std::ios::trunc) << text;
  auto out = MLModel::load(dir.path() / "M.mlmodelc")->prediction(MLDictionaryFeatureProvider({{"x", test::arrayOf({-1, 3}, {2})}}));
  test::expectNear(out->multiArray("y")->toFloatVector(), {0, 3}, 0);

  // In a package: a function attribute is dropped by the compile step.
  b.writePackage(dir.path() / "P.mlpackage");
  const fs::path spec = dir.path() / "P.mlpackage/Data/com.apple.CoreML/model.mlmodel";
  coreml::spec::Model m;
  std::ifstream in(spec, std::ios::binary);
  ASSERT_TRUE(m.ParseFromIstream(&in));
  in.close();
  auto& attr = (*(*m.mutable_mlprogram()->mutable_functions())["main"].mutable_attributes())["FlexibleShapeInformation"];
  attr.mutable_type()->mutable_tensortype()->set_datatype(coreml::spec::mil::STRING);
  attr.mutable_immediatevalue()->mutable_tensor()->mutable_strings()->add_values("anything");
  std::ofstream(spec, std::ios::binary | std::ios::trunc) << m.SerializeAsString();
  const fs::path compiled = MLModel::compileModel(dir.path() / "P.mlpackage");
  EXPECT_NO_THROW(MLModel::load(compiled));
  fs::remove_all(compiled);
}

// Runs `body` with TMPDIR pointing at a private folder; returns what compileModel left there.
template <typename Body>
std::vector<fs::path> leftoversOf(Body body) {
  TempDir tmp;
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  setenv("TMPDIR", tmp.path().c_str(), 1);
  body();
  if (old) setenv("TMPDIR", saved.c_str(), 1);
  else unsetenv("TMPDIR");
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(tmp.path())) out.push_back(e.path());
  return out;
}

void editSpec(const fs::path& package, const std::function<void(coreml::spec::Model&)>& edit) {
  const fs::path file = package / "Data/com.apple.CoreML/model.mlmodel";
  coreml::spec::Model m;
  {
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(m.ParseFromIstream(&in));
  }
  edit(m);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << m.SerializeAsString();
}

coreml::spec::mil::Block& mainBlock(coreml::spec::Model& m) {
  auto& f = (*m.mutable_mlprogram()->mutable_functions())["main"];
  return (*f.mutable_block_specializations())[f.opset()];
}

// The first blob value of the program.
coreml::spec::mil::Value::BlobFileValue* firstBlob(coreml::spec::Model& m) {
  for (auto& op : *mainBlock(m).mutable_operations()) {
    auto it = op.mutable_attributes()->find("val");
    if (it != op.mutable_attributes()->end() && it->second.has_blobfilevalue()) return it->second.mutable_blobfilevalue();
  }
  return nullptr;
}

TEST(PackageTest, DamagedAndHostilePackagesFailClearly) {
  using Code = MLModelError::Code;
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
    Code code;
    const char* message;
  };
  auto spec = [](const fs::path& p) { return p / "Data/com.apple.CoreML/model.mlmodel"; };
  auto manifest = [](const fs::path& p, const std::string& from, const std::string& to) {
    std::ifstream in(p / "Manifest.json");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    text.replace(text.find(from), from.size(), to);
    std::ofstream(p / "Manifest.json", std::ios::trunc) << text;
  };
  const std::vector<Case> cases = {
      {"truncated model spec", [&](const fs::path& p) { fs::resize_file(spec(p), fs::file_size(spec(p)) / 2); },
       Code::invalidModel, "cannot be read"},
      {"weight file cut short", [](const fs::path& p) { fs::resize_file(p / "Data/com.apple.CoreML/weights/weight.bin", 100); },
       Code::invalidModel, "past the end"},
      {"weight offset past the end", [](const fs::path& p) { editSpec(p, [](auto& m) { firstBlob(m)->set_offset(1 << 20); }); },
       Code::invalidModel, "past the end"},
      {"weight reference outside the package",
       [](const fs::path& p) { editSpec(p, [](auto& m) { firstBlob(m)->set_filename("@model_path/weights/../../../x.bin"); }); },
       Code::invalidModel, "outside the package"},
      {"weight file is a link",
       [](const fs::path& p) {
         const fs::path w = p / "Data/com.apple.CoreML/weights/weight.bin";
         fs::rename(w, p / "elsewhere.bin");
         fs::create_symlink(p / "elsewhere.bin", w);
       },
       Code::invalidModel, "not a regular file"},
      {"neural-network model",
       [](const fs::path& p) { editSpec(p, [](auto& m) { m.set_neuralnetwork("\x0a\x00", 2); }); }, Code::unsupported,
       "neural-network"},
      {"no manifest", [](const fs::path& p) { fs::remove(p / "Manifest.json"); }, Code::invalidModel, "Manifest.json"},
      {"manifest path escapes",
       [&](const fs::path& p) { manifest(p, "com.apple.CoreML/model.mlmodel", "../../model.mlmodel"); }, Code::invalidModel,
       "leaves the package"},
      {"newer package format", [&](const fs::path& p) { manifest(p, "\"1.0.0\"", "\"2.0.0\""); }, Code::unsupported,
       "format version"},
      {"old model format version", [](const fs::path& p) { editSpec(p, [](auto& m) { m.set_specificationversion(5); }); },
       Code::unsupported, "model format version"},
      {"opset newer than the model format",
       [](const fs::path& p) { editSpec(p, [](auto& m) { m.set_specificationversion(7); }); }, Code::invalidModel,
       "needs model format version"},
      {"name used before it is defined",
       [](const fs::path& p) {
         editSpec(p, [](auto& m) {
           auto& ops = *mainBlock(m).mutable_operations();
           auto& arg = (*ops[ops.size() - 1].mutable_inputs())["x"];
           arg.mutable_arguments(0)->set_name("nowhere");
         });
       },
       Code::invalidModel, "before it is defined"},
      {"invalid name",
       [](const fs::path& p) { editSpec(p, [](auto& m) { mainBlock(m).mutable_operations(0)->mutable_outputs(0)->set_name("a b"); }); },
       Code::invalidModel, "not a valid name"},
      {"description lacks an output",
       [](const fs::path& p) { editSpec(p, [](auto& m) { m.mutable_description()->clear_output(); }); }, Code::invalidModel,
       "does not match"},
      {"control flow nested without end",
       [](const fs::path& p) {
         editSpec(p, [](auto& m) {
           coreml::spec::mil::Block* block = &mainBlock(m);
           for (int depth = 0; depth < 20; ++depth) {
             auto* op = block->add_operations();
             op->set_type("cond");
             block = op->add_blocks();
           }
         });
       },
       Code::invalidModel, "nested deeper"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ModelBuilder b;
    auto x = b.input("x", DataType::Float32, {1, 16});
    b.output("y", b.op("linear", {{"x", x}, {"weight", b.constant("w", test::randomValues(4 * 16, 44), {4, 16})}}));
    const fs::path package = dir.path() / "Bad.mlpackage";
    b.writePackage(package);
    c.damage(package);
    auto left = leftoversOf([&] {
      try {
        MLModel::compileModel(package);
        ADD_FAILURE() << "compiled";
      } catch (const MLModelError& e) {
        EXPECT_EQ(e.code(), c.code) << e.description();
        EXPECT_NE(e.description().find(c.message), std::string::npos) << e.description();
      }
    });
    EXPECT_TRUE(left.empty()) << "left behind: " << (left.empty() ? "" : left[0].string());
  }
}

// Both forms refuse control flow and types nested past the same limits with the same message,
// however deep: a package is not read by a parser that gives up first. Depth counts nested
// control-flow blocks, or types (a tensor inside lists).
TEST(PackageTest, NestingIsRefusedAlikeInBothFormsAtAnyDepth) {
  struct Case {
    bool package;
    bool controlFlow;
    int depth;
  };
  std::vector<Case> cases;
  for (bool package : {true, false})
    for (bool controlFlow : {true, false})
      for (int depth : {16, 17, 60, 2000}) cases.push_back({package, controlFlow, depth});
  for (const auto& c : cases) {
    const std::string expected = c.depth <= 16 ? "" : c.controlFlow ? mil::blockNestingError() : mil::typeNestingError();
    SCOPED_TRACE(std::string(c.package ? "package" : "model.mil") + (c.controlFlow ? ", control flow " : ", types ") +
                 std::to_string(c.depth));
    TempDir dir;
    ModelBuilder b;
    auto x = b.input("x", DataType::Float32, {1});
    std::string description;
    if (c.package) {
      b.output("y", b.op("relu", {{"x", x}}));
      const fs::path package = dir.path() / "Deep.mlpackage";
      b.writePackage(package);
      editSpec(package, [&](coreml::spec::Model& m) {
        if (c.controlFlow) {
          coreml::spec::mil::Block* block = &mainBlock(m);
          for (int level = 0; level < c.depth; ++level) {
            auto* op = block->add_operations();
            op->set_type("cond");
            block = op->add_blocks();
          }
        } else {
          auto* type = mainBlock(m).mutable_operations(0)->mutable_outputs(0)->mutable_type();
          for (int level = 1; level < c.depth; ++level) type = type->mutable_listtype()->mutable_type();
          type->mutable_tensortype()->set_datatype(coreml::spec::mil::FLOAT32);
        }
      });
      try {
        fs::remove_all(MLModel::compileModel(package));
      } catch (const MLModelError& e) {
        description = e.description();
      }
    } else {
      std::string statement;
      if (c.controlFlow) {
        statement = "bool c = const()[name = string(\"c\"), val = bool(true)];\n";
        for (int level = 0; level < c.depth; ++level) statement += "cond(pred = c)[name = string(\"k\")] t() {\n";
        for (int level = 0; level < c.depth; ++level) statement += "} -> () e() { } -> ();\n";
      } else {
        std::string type = "tensor<fp32, [1]>";
        for (int level = 1; level < c.depth; ++level) type = "list<" + type + ", ?>";
        statement = type + " l = relu(x = x)[name = string(\"l\")];";
      }
      b.rawStatement(statement);
      b.output("y", x);
      b.write(dir.path() / "Deep.mlmodelc");
      try {
        MLModel::load(dir.path() / "Deep.mlmodelc");
      } catch (const MLModelError& e) {
        description = e.description();
      }
    }
    if (expected.empty()) {
      EXPECT_EQ(description.find("nested"), std::string::npos) << description;
    } else {
      const std::string prefix = c.package ? "Invalid model package: " : "Invalid model.mil at line ";
      EXPECT_EQ(description.rfind(prefix, 0), 0u) << description;
      EXPECT_EQ(description.substr(description.size() - expected.size()), expected) << description;
    }
  }
}

TEST(PackageTest, APackageWithoutItsManifestSaysSo) {
  TempDir dir;
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {2});
  b.output("y", b.op("relu", {{"x", x}}));
  for (const char* name : {"Bare.mlpackage", "Renamed"}) {
    SCOPED_TRACE(name);
    const fs::path package = dir.path() / name;
    b.writePackage(package);
    fs::remove(package / "Manifest.json");
    for (bool compile : {false, true}) {
      try {
        if (compile) MLModel::compileModel(package);
        else MLModel::load(package);
        ADD_FAILURE() << "no error";
      } catch (const MLModelError& e) {
        EXPECT_EQ(e.code(), MLModelError::Code::invalidModel);
        EXPECT_EQ(e.description().rfind("Invalid model package: Manifest.json is missing", 0), 0u) << e.description();
      }
    }
  }
}

TEST(PackageTest, LoadingAPackageLeavesNothingInTheTemporaryFolder) {
  TempDir dir;
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {2});
  b.output("y", b.op("add", {{"x", x}, {"y", x}}));
  b.writePackage(dir.path() / "Good.mlpackage");
  auto left = leftoversOf([&] {
    auto model = MLModel::loadPackage(dir.path() / "Good.mlpackage");
    auto out = model->prediction(MLDictionaryFeatureProvider({{"x", test::arrayOf({1, 2}, {2})}}));
    EXPECT_EQ(out->featureValue("y")->multiArrayValue()->value(1), 4.0);
  });
  EXPECT_TRUE(left.empty()) << "left behind: " << (left.empty() ? "" : left[0].string());

  // Compiles but does not load: still nothing left.
  ModelBuilder huge;
  auto h = huge.input("x", DataType::Float32, {1});
  huge.output("y", huge.op("add", {{"x", h}, {"y", huge.op("fill", {{"shape", testing::ints({65536, 65536})}, {"value", 1.0f}})}}));
  huge.writePackage(dir.path() / "Huge.mlpackage");
  left = leftoversOf([&] { EXPECT_THROW(MLModel::loadPackage(dir.path() / "Huge.mlpackage"), MLModelError); });
  EXPECT_TRUE(left.empty()) << "left behind: " << (left.empty() ? "" : left[0].string());
}

TEST(PackageTest, CoremlRunAcceptsAPackage) {
  TempDir dir;
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {3});
  b.output("y", b.op("mul", {{"x", x}, {"y", 2.0}}));
  b.writePackage(dir.path() / "Twice.mlpackage");
  {
    // .npy holding float32 [1, 2, 3].
    std::ofstream npy(dir.path() / "x.npy", std::ios::binary);
    std::string header = "{'descr': '<f4', 'fortran_order': False, 'shape': (3,), }";
    while ((10 + header.size() + 1) % 64) header += ' ';
    header += '\n';
    const uint16_t len = static_cast<uint16_t>(header.size());
    npy.write("\x93NUMPY\x01\x00", 8);
    npy.write(reinterpret_cast<const char*>(&len), 2);
    npy << header;
    const float v[3] = {1, 2, 3};
    npy.write(reinterpret_cast<const char*>(v), sizeof v);
  }
  const std::string cmd = std::string(COREML_RUN_PATH) + " " + (dir.path() / "Twice.mlpackage").string() + " --describe --input x=" +
                          (dir.path() / "x.npy").string() + " --output-dir " + dir.path().string() + " > " +
                          (dir.path() / "log.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream log(dir.path() / "log.txt");
  const std::string text((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(text.find("input x"), std::string::npos) << text;
  std::ifstream y(dir.path() / "y.npy", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(y)), {});
  ASSERT_GE(bytes.size(), 12u);
  float out[3];
  std::memcpy(out, bytes.data() + bytes.size() - 12, 12);
  EXPECT_EQ(out[2], 6.0f);
}

}  // namespace package_test
}  // namespace
}  // namespace coreml
