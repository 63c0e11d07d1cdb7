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
    testing::writeTextFile(package_ / "Manifest.json", "{}");
    testing::writeTextFile(package_ / "Data" / "weights" / "weight.bin", "weights");
  }

  bool temporaryFolderIsEmpty() const { return fs::is_empty(tmp_); }

  TempDir root_{"quillet-package"};
  fs::path package_ = root_.path() / "Forms.mlpackage";
  fs::path tmp_;
  testing::ScopedEnv tmpEnv_;
  bool created_ = fs::create_directories(root_.path() / "tmp");
};

// Folders, files and links of a prepared copy (links not followed), and whether every link leads
// to a place inside the copy.
struct Census {
  int folders = 0;
  int files = 0;
  int links = 0;
  bool linksStayInside = true;
};

Census censusOf(const fs::path& root) {
  Census census{1, 0, 0, true};
  const fs::path inside = fs::canonical(root);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_symlink()) {
      ++census.links;
      const std::string target = fs::canonical(entry.path()).string();
      census.linksStayInside = census.linksStayInside && target.rfind(inside.string() + "/", 0) == 0;
    } else if (entry.is_directory()) {
      ++census.folders;
    } else {
      ++census.files;
    }
  }
  return census;
}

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
  testing::writeTextFile(root_.path() / "outside.bin", "outside weights");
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

// Thirteen folders, each with two links to the next (the copy once doubled with every level:
// 16,369 folders and 8,191 files), and a folder outside the package linked from two places.
TEST_F(QuilletFormsPackageTest, EachFolderIsCopiedOnceAndLinkedFromItsOtherPlaces) {
  const fs::path levels = package_ / "Levels";
  for (int k = 0; k < 13; ++k) fs::create_directories(levels / ("f" + std::to_string(k)));
  for (int k = 0; k < 12; ++k) {
    const fs::path next = levels / ("f" + std::to_string(k + 1));
    fs::create_directory_symlink(next, levels / ("f" + std::to_string(k)) / "a");
    fs::create_directory_symlink(next, levels / ("f" + std::to_string(k)) / "b");
  }
  testing::writeTextFile(levels / "f12" / "leaf.bin", "leaf");
  const fs::path shared = root_.path() / "shared";
  fs::create_directories(shared);
  testing::writeTextFile(shared / "s.bin", "shared");
  fs::create_directory_symlink(shared, package_ / "Data" / "one");
  fs::create_directory_symlink(shared, package_ / "Data" / "two");

  const QuilletFormsPackage prepared = QuilletFormsPackage::prepare(package_);
  const Census census = censusOf(prepared.url);
  // The root, Data, weights, Levels, the 13 levels (the first under Levels, each next one under
  // the one before as "a") and "one"; every other way in is a link.
  EXPECT_EQ(census.folders, 18);
  EXPECT_EQ(census.files, 4);  // Manifest.json, weight.bin, leaf.bin, s.bin
  EXPECT_EQ(census.links, 25);
  EXPECT_TRUE(census.linksStayInside);
  std::string deepest = "Levels/f0";
  for (int k = 0; k < 12; ++k) deepest += "/a";
  EXPECT_FALSE(fs::is_symlink(prepared.url / deepest));
  EXPECT_EQ(testing::readFile(prepared.url / deepest / "leaf.bin"), "leaf");
  EXPECT_EQ(testing::readFile(prepared.url / "Levels/f5/b/b/b/b/b/b/b/leaf.bin"), "leaf");  // through links
  EXPECT_EQ(testing::readFile(prepared.url / "Data/two/s.bin"), "shared");
  EXPECT_EQ(fs::read_symlink(prepared.url / "Data/two"), "one");
  EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1);  // nothing written there
  prepared.cleanup();
  EXPECT_TRUE(temporaryFolderIsEmpty());
}

TEST_F(QuilletFormsPackageTest, CopiesBeyondTheLimitsAreRefusedAndLeaveNothing) {
  testing::writeTextFile(root_.path() / "outside.bin", "outside weights");  // 15 bytes
  fs::create_symlink(root_.path() / "outside.bin", package_ / "Data" / "linked.bin");
  const struct {
    QuilletFormsCopyLimits limits;
    std::string message;
  } cases[] = {
      // The root, Manifest.json, Data, linked.bin, weights, weight.bin: 6 entries, 24 bytes.
      {{.entries = 5, .bytes = 1000}, "Package is too large to copy: more than 5 files and folders"},
      {{.entries = 1000, .bytes = 23}, "Package is too large to copy: more than 23 bytes"},
  };
  for (const auto& c : cases) {
    try {
      QuilletFormsPackage::prepare(package_, c.limits);
      ADD_FAILURE() << c.message;
    } catch (const QuilletFormsError& e) {
      EXPECT_EQ(e.errorCase(), QuilletFormsError::Case::invalidModel);
      EXPECT_EQ(std::string(e.what()), "Invalid QUILLET-FORMS model: " + c.message);
    }
    EXPECT_TRUE(temporaryFolderIsEmpty()) << c.message;
  }
  const QuilletFormsPackage fits = QuilletFormsPackage::prepare(package_, {.entries = 6, .bytes = 24});
  EXPECT_EQ(testing::readFile(fits.url / "Data" / "linked.bin"), "outside weights");
  fits.cleanup();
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
      {"back through a folder outside",
       [&](const fs::path& at) {
         fs::create_directories(root_.path() / "outer");
         fs::create_directory_symlink(package_ / "Data", root_.path() / "outer" / "back");
         fs::create_directory_symlink(root_.path() / "outer", at);
       },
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

// "Copy" and "Data" both lead to the model's Data folder: "Copy" comes first and is copied, "Data"
// becomes a link to it, and the compiler reads the model through that link.
TEST_F(QuilletFormsPackageTest, AFolderLinkedTwiceCompilesThroughTheLinkToItsCopy) {
  const fs::path built = root_.path() / "Built.mlpackage";
  testing::writeQuilletFormsModel(built, true);
  const fs::path linked = package_.parent_path() / "Twice.mlpackage";
  fs::create_directories(linked);
  fs::copy_file(built / "Manifest.json", linked / "Manifest.json");
  fs::create_directory_symlink(built / "Data", linked / "Copy");
  fs::create_directory_symlink(built / "Data", linked / "Data");
  const auto manager = QuilletFormsManager::loadFrom(linked.string());
  EXPECT_EQ(manager->score("which", {"no", "yes"}).selectedOption, "yes");
  EXPECT_TRUE(temporaryFolderIsEmpty());
}

}  // namespace quillet_forms_package_test
}  // namespace
}  // namespace sonveil
