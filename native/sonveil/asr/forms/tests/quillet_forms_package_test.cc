#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/testing/temp_dir.h"
#include "sonveil/asr/forms/quillet_forms_manager.h"
#include "sonveil/asr/forms/quillet_forms_package.h"
#include "sonveil/asr/forms/testing/quillet_forms_test_models.h"
#include "sonveil/asr/paraformer/testing/paraformer_test_models.h"
#include "sonveil/asr/parakeet/testing/parakeet_test_support.h"

namespace sonveil {
namespace {
namespace quillet_forms_package_test {

namespace fs = std::filesystem;
using platform::testing::TempDir;

// A package folder and a private TMPDIR, so that what preparation leaves behind can be seen.
class QuilletFormsPackageTest : public ::testing::Test {
 protected:
  QuilletFormsPackageTest() : tmp_(root_.path() / "tmp"), tmpEnv_("TMPDIR", (root_.path() / "tmp").string()) {
    fs::create_directories(package_ / "Data" / "weights");
    testing::writeText(package_ / "Manifest.json", "{}");
    testing::writeText(package_ / "Data" / "weights" / "weight.bin", "weights");
  }

  bool temporaryFolderIsEmpty() const { return fs::is_empty(tmp_); }

  TempDir root_{"quillet-package"};
  fs::path package_ = root_.path() / "Forms.mlpackage";
  fs::path tmp_;
  testing::ScopedEnv tmpEnv_;
  bool created_ = fs::create_directories(root_.path() / "tmp");
};

TEST_F(QuilletFormsPackageTest, APackageWithoutLinksIsUsedInPlace) {
  fs::create_directory_symlink(root_.path(), root_.path() / "via");
  const QuilletFormsPackage prepared = QuilletFormsPackage::prepare(root_.path() / "via" / "Forms.mlpackage/");
  EXPECT_EQ(prepared.url, fs::canonical(package_));
  EXPECT_FALSE(prepared.temporaryDirectory);
  prepared.cleanup();
  EXPECT_TRUE(fs::exists(package_ / "Manifest.json"));
  EXPECT_TRUE(temporaryFolderIsEmpty());
}

TEST_F(QuilletFormsPackageTest, LinksAreCopiedAsWhatTheyPointTo) {
  testing::writeText(root_.path() / "outside.bin", "outside weights");
  fs::remove(package_ / "Data" / "weights" / "weight.bin");
  fs::create_symlink(root_.path() / "outside.bin", package_ / "Data" / "weights" / "weight.bin");

  const QuilletFormsPackage prepared = QuilletFormsPackage::prepare(package_);
  ASSERT_TRUE(prepared.temporaryDirectory);
  EXPECT_EQ(prepared.temporaryDirectory->parent_path(), tmp_);
  EXPECT_EQ(prepared.url, *prepared.temporaryDirectory / "Forms.mlpackage");
  const fs::path copied = prepared.url / "Data" / "weights" / "weight.bin";
  EXPECT_FALSE(fs::is_symlink(copied));
  EXPECT_EQ(testing::readFile(copied), "outside weights");
  EXPECT_EQ(testing::readFile(prepared.url / "Manifest.json"), "{}");
  struct stat info{};
  ASSERT_EQ(stat(prepared.temporaryDirectory->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  prepared.cleanup();
  EXPECT_TRUE(temporaryFolderIsEmpty());
}

TEST_F(QuilletFormsPackageTest, LinksThatCannotBeCopiedAreRefusedAndLeaveNothing) {
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> link;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"root", [&](const fs::path& at) { fs::create_directory_symlink(package_, at); },
       "Package contains a symbolic-link cycle"},
      {"tmpdir", [&](const fs::path& at) { fs::create_directory_symlink(tmp_, at); },
       "Package contains a symbolic-link cycle"},
      {"fifo",
       [&](const fs::path& at) {
         const fs::path fifo = root_.path() / "pipe";
         ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
         fs::create_symlink(fifo, at);
       },
       "Package contains an unsupported file: loop"},
  };
  for (const auto& c : cases) {
    const fs::path at = package_ / "Data" / "loop";
    c.link(at);
    try {
      QuilletFormsPackage::prepare(package_);
      ADD_FAILURE() << c.name;
    } catch (const QuilletFormsError& e) {
      EXPECT_EQ(e.errorCase(), QuilletFormsError::Case::invalidModel) << c.name;
      EXPECT_EQ(std::string(e.what()), "Invalid QUILLET-FORMS model: " + c.message) << c.name;
    }
    EXPECT_TRUE(temporaryFolderIsEmpty()) << c.name;
    fs::remove(at);
  }
}

TEST_F(QuilletFormsPackageTest, ALinkedPackageCompilesAndScores) {
  const fs::path built = root_.path() / "Built.mlpackage";
  testing::writeQuilletFormsModel(built, true);
  fs::create_directories(package_.parent_path() / "Linked.mlpackage");
  for (const auto& entry : fs::directory_iterator(built)) {
    fs::create_symlink(entry.path(), package_.parent_path() / "Linked.mlpackage" / entry.path().filename());
  }
  const auto manager = QuilletFormsManager::loadFrom((package_.parent_path() / "Linked.mlpackage").string());
  EXPECT_EQ(manager->score("which", {"no", "yes"}).selectedOption, "yes");
  EXPECT_TRUE(temporaryFolderIsEmpty());
}

}  // namespace quillet_forms_package_test
}  // namespace
}  // namespace sonveil
