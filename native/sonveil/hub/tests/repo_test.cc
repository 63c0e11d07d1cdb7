#include "sonveil/hub/repo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace sonveil {
namespace {
namespace repo_test {

enum class Folder { byDefault, repositoryItself, sameAsName, own, parentAndLeaf };

struct Row {
  Repo repo;
  std::string caseName;
  std::optional<std::string> subPath;
  int sharedGroup;  // rows with the same non-zero group share one hub repository
  Folder folder;
  std::string nameSuffix;  // what `name` adds after the repository name ("" for none)
  std::string leaf;        // last folder component for parent/leaf rows
};

const std::vector<Row>& rows() {
  using F = Folder;
  static const std::vector<Row> table{
      {Repo::quilletForms, "quilletForms", std::nullopt, 0, F::byDefault, "", ""},
      {Repo::vad, "vad", std::nullopt, 0, F::byDefault, "", ""},
      {Repo::clarent, "clarent", std::nullopt, 0, F::byDefault, "", ""},
      {Repo::parakeetV3, "parakeetV3", std::nullopt, 0, F::byDefault, "", ""},
      {Repo::parakeetBrisk, "parakeetBrisk", std::nullopt, 0, F::byDefault, "", ""},
      {Repo::parakeetSummit, "parakeetSummit", std::nullopt, 0, F::byDefault, "", ""},
      {Repo::tessel2, "tessel2", std::nullopt, 0, F::byDefault, "", ""},
      {Repo::parakeetV2, "parakeetV2", std::nullopt, 0, F::byDefault, "", ""},
      {Repo::parakeetCtc110m, "parakeetCtc110m", std::nullopt, 0, F::repositoryItself, "", ""},
      {Repo::parakeetCtc06b, "parakeetCtc06b", std::nullopt, 0, F::repositoryItself, "", ""},
      {Repo::senseVoiceSmall, "senseVoiceSmall", std::nullopt, 0, F::byDefault, "", ""},
      {Repo::campPlus, "campPlus", std::nullopt, 0, F::byDefault, "", ""},
      {Repo::fsmnVad, "fsmnVad", std::nullopt, 0, F::byDefault, "", ""},
      {Repo::paraformerLargeZh, "paraformerLargeZh", std::nullopt, 0, F::byDefault, "", ""},
      {Repo::parakeetJa, "parakeetJa", std::nullopt, 0, F::own, "", ""},
      {Repo::parakeetEou160, "parakeetEou160", "160ms", 1, F::parentAndLeaf, "160ms", "160ms"},
      {Repo::parakeetEou320, "parakeetEou320", "320ms", 1, F::parentAndLeaf, "320ms", "320ms"},
      {Repo::parakeetEou1280, "parakeetEou1280", "1280ms", 1, F::parentAndLeaf, "1280ms", "1280ms"},
      {Repo::nemotronStreaming2240, "nemotronStreaming2240", "nemotron_coreml_2240ms", 2, F::parentAndLeaf, "2240ms",
       "2240ms"},
      {Repo::nemotronStreaming1120, "nemotronStreaming1120", "nemotron_coreml_1120ms", 2, F::parentAndLeaf, "1120ms",
       "1120ms"},
      {Repo::nemotronStreaming560, "nemotronStreaming560", "nemotron_coreml_560ms", 2, F::parentAndLeaf, "560ms",
       "560ms"},
      {Repo::parakeetUnified, "parakeetUnified", std::nullopt, 0, F::byDefault, "", ""},
      {Repo::nemotronMultilingual, "nemotronMultilingual", std::nullopt, 0, F::own, "", ""},
      {Repo::diarizer, "diarizer", std::nullopt, 0, F::byDefault, "", ""},
      {Repo::kokoro, "kokoro", std::nullopt, 3, F::own, "", ""},
      {Repo::deveziRir, "deveziRir", "ANE", 3, F::sameAsName, "ANE", ""},
      {Repo::deveziRirZh, "deveziRirZh", "ANE-zh", 3, F::sameAsName, "ANE-zh", ""},
      {Repo::deveziRirJa, "deveziRirJa", "ANE-ja", 3, F::sameAsName, "ANE-ja", ""},
      {Repo::sortformer, "sortformer", std::nullopt, 0, F::own, "", ""},
      {Repo::nemotron3Diarization, "nemotron3Diarization", std::nullopt, 0, F::byDefault, "", ""},
      {Repo::lseendAmi, "lseendAmi", "optimized/ami", 4, F::parentAndLeaf, "optimized/ami", "ami"},
      {Repo::lseendCallHome, "lseendCallHome", "optimized/ch", 4, F::parentAndLeaf, "optimized/ch", "ch"},
      {Repo::lseendDihard2, "lseendDihard2", "optimized/dih2", 4, F::parentAndLeaf, "optimized/dih2", "dih2"},
      {Repo::lseendDihard3, "lseendDihard3", "optimized/dih3", 4, F::parentAndLeaf, "optimized/dih3", "dih3"},
      {Repo::pocketTts, "pocketTts", std::nullopt, 0, F::byDefault, "", ""},
      {Repo::multilingualG2p, "multilingualG2p", std::nullopt, 0, F::byDefault, "", ""},
      {Repo::parakeetTdtCtc110m, "parakeetTdtCtc110m", std::nullopt, 0, F::byDefault, "", ""},
      {Repo::cohereTranscribeCoreml, "cohereTranscribeCoreml", "q8", 0, F::parentAndLeaf, "q8", "q8"},
      {Repo::canary1bV2, "canary1bV2", std::nullopt, 0, F::byDefault, "", ""},
      {Repo::styletts2, "styletts2", "iteration_3/compiled", 0, F::own, "iteration_3/compiled", ""},
      {Repo::supertonic3, "supertonic3", std::nullopt, 0, F::byDefault, "", ""},
      {Repo::neuTts, "neuTts", std::nullopt, 0, F::byDefault, "", ""},
      {Repo::luxtts, "luxtts", std::nullopt, 0, F::byDefault, "", ""},
      {Repo::moravinMicro, "moravinMicro", "micro", 5, F::sameAsName, "micro", ""},
      {Repo::moravinNano, "moravinNano", "nano", 5, F::sameAsName, "nano", ""},
      {Repo::varnelInt8, "varnelInt8", "int8", 6, F::sameAsName, "int8", ""},
      {Repo::varnelFp32, "varnelFp32", "fp32", 6, F::sameAsName, "fp32", ""},
      {Repo::chatterbox, "chatterbox", std::nullopt, 0, F::byDefault, "", ""},
      {Repo::chatterboxNano, "chatterboxNano", std::nullopt, 0, F::byDefault, "", ""},
  };
  return table;
}

std::string repositoryOf(Repo repo) {
  const std::string prefix = "Kestrix/";
  EXPECT_EQ(repo.remotePath().rfind(prefix, 0), 0u) << repo.caseName();
  return repo.remotePath().substr(prefix.size());
}

std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t end = path.find('/', start);
    out.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

TEST(RepoTest, AllCasesAreTheCatalogueInDeclarationOrder) {
  const auto& all = Repo::allCases();
  ASSERT_EQ(all.size(), 49u);
  ASSERT_EQ(rows().size(), 49u);
  EXPECT_EQ(all.front(), Repo::quilletForms);
  EXPECT_EQ(all.back(), Repo::chatterboxNano);
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].tag(), static_cast<int>(i));
    EXPECT_EQ(all[i], rows()[i].repo) << rows()[i].caseName;
    EXPECT_EQ(all[i].caseName(), rows()[i].caseName);
  }
}

TEST(RepoTest, RawValueIsOrganisationAndNameAndRoundTrips) {
  for (Repo repo : Repo::allCases()) {
    SCOPED_TRACE(std::string(repo.caseName()));
    EXPECT_EQ(repo.rawValue(), "Kestrix/" + repo.name());
    EXPECT_EQ(Repo::fromRawValue(repo.rawValue()), repo);

    std::string upper = repo.rawValue();
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    EXPECT_EQ(Repo::fromRawValue(upper), std::nullopt);
    EXPECT_EQ(Repo::fromRawValue(repo.rawValue() + "/"), std::nullopt);
    EXPECT_EQ(Repo::fromRawValue(" " + repo.rawValue()), std::nullopt);
    EXPECT_EQ(Repo::fromRawValue(repo.name()), std::nullopt);
  }
  EXPECT_EQ(Repo::fromRawValue(""), std::nullopt);
}

TEST(RepoTest, NameRemotePathAndSubPathFollowTheTable) {
  std::map<int, std::string> remoteOfGroup;
  std::set<std::string> remotesOfUnsharedRows;
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.caseName);
    const Repo repo = row.repo;
    const std::string repository = repositoryOf(repo);
    EXPECT_FALSE(repository.empty());
    EXPECT_EQ(repository.find('/'), std::string::npos);
    EXPECT_EQ(repo.subPath(), row.subPath);
    EXPECT_EQ(repo.name(), row.nameSuffix.empty() ? repository : repository + "/" + row.nameSuffix);
    EXPECT_EQ(repo.remotePath(), "Kestrix/" + repository);
    if (row.sharedGroup != 0) {
      auto [it, inserted] = remoteOfGroup.emplace(row.sharedGroup, repo.remotePath());
      if (!inserted) {
        EXPECT_EQ(it->second, repo.remotePath()) << "rows of one group share the hub repository";
      }
    } else {
      EXPECT_TRUE(remotesOfUnsharedRows.insert(repo.remotePath()).second);
    }
  }
  // Groups and unshared rows never meet on one hub repository.
  for (const auto& [group, remote] : remoteOfGroup) EXPECT_EQ(remotesOfUnsharedRows.count(remote), 0u) << group;
  std::set<std::string> groupRemotes;
  for (const auto& [group, remote] : remoteOfGroup) EXPECT_TRUE(groupRemotes.insert(remote).second) << group;

  int withSubPath = 0;
  for (Repo repo : Repo::allCases()) withSubPath += repo.subPath().has_value() ? 1 : 0;
  EXPECT_EQ(withSubPath, 19);
}

TEST(RepoTest, RemotePathOfSubPathRowsIsARowOnlyForTheKokoroVariants) {
  for (Repo repo : {Repo::parakeetEou160, Repo::parakeetEou320, Repo::parakeetEou1280, Repo::nemotronStreaming2240,
                    Repo::nemotronStreaming1120, Repo::nemotronStreaming560, Repo::lseendAmi, Repo::lseendCallHome,
                    Repo::lseendDihard2, Repo::lseendDihard3, Repo::moravinMicro, Repo::moravinNano,
                    Repo::varnelInt8, Repo::varnelFp32, Repo::cohereTranscribeCoreml, Repo::styletts2}) {
    EXPECT_EQ(Repo::fromRawValue(repo.remotePath()), std::nullopt) << repo.caseName();
  }
  for (Repo repo : {Repo::deveziRir, Repo::deveziRirZh, Repo::deveziRirJa}) {
    EXPECT_EQ(Repo::fromRawValue(repo.remotePath()), Repo::kokoro) << repo.caseName();
  }
  // The repository root row is looked up without a sub-path.
  EXPECT_EQ(Repo(Repo::kokoro).subPath(), std::nullopt);
}

TEST(RepoTest, LocalFoldersFollowTheirRule) {
  std::map<int, std::string> parentOfGroup;
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.caseName);
    const Repo repo = row.repo;
    switch (row.folder) {
      case Folder::byDefault: EXPECT_EQ(repo.folderName(), Repo::defaultFolderName(repo.name())); break;
      case Folder::repositoryItself:
        EXPECT_EQ(repo.folderName(), repositoryOf(repo));
        EXPECT_NE(repo.folderName().find("-coreml"), std::string::npos) << "keeps the marker";
        break;
      case Folder::sameAsName: EXPECT_EQ(repo.folderName(), repo.name()); break;
      case Folder::own:
        EXPECT_EQ(components(repo.folderName()).size(), 1u);
        EXPECT_NE(repo.folderName(), repo.name());
        break;
      case Folder::parentAndLeaf: {
        auto parts = components(repo.folderName());
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(parts[1], row.leaf);
        auto [it, inserted] = parentOfGroup.emplace(row.sharedGroup == 0 ? 100 + repo.tag() : row.sharedGroup,
                                                    parts[0]);
        if (!inserted) {
          EXPECT_EQ(it->second, parts[0]) << "siblings share their parent";
        }
        break;
      }
    }
  }
  // The four parents E, N, L and C are distinct.
  std::set<std::string> parents;
  for (const auto& [group, parent] : parentOfGroup) parents.insert(parent);
  EXPECT_EQ(parents.size(), 4u);
}

TEST(RepoTest, LocalFoldersAreDistinctSafeAndNeverNested) {
  const auto& all = Repo::allCases();
  std::set<std::string> folders;
  for (Repo repo : all) {
    SCOPED_TRACE(std::string(repo.caseName()));
    EXPECT_TRUE(folders.insert(repo.folderName()).second) << repo.folderName();
    for (const std::string& part : components(repo.folderName())) {
      EXPECT_FALSE(part.empty());
      EXPECT_NE(part, ".");
      EXPECT_NE(part, "..");
      for (char c : part) {
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')
            << "unsafe character in " << repo.folderName();
      }
    }
  }
  for (Repo outer : all) {
    const auto outerParts = components(outer.folderName());
    for (Repo inner : all) {
      if (outer == inner) continue;
      const auto innerParts = components(inner.folderName());
      const bool nested = innerParts.size() > outerParts.size() &&
                          std::equal(outerParts.begin(), outerParts.end(), innerParts.begin());
      EXPECT_FALSE(nested) << outer.folderName() << " contains " << inner.folderName();
    }
  }
}

TEST(RepoTest, OnlyTheDiarizerIsPinned) {
  int onMain = 0;
  for (Repo repo : Repo::allCases()) {
    if (repo == Repo::diarizer) continue;
    EXPECT_EQ(repo.revision(), "main") << repo.caseName();
    ++onMain;
  }
  EXPECT_EQ(onMain, 48);
  const std::string& pinned = Repo(Repo::diarizer).revision();
  ASSERT_EQ(pinned.size(), 40u);
  for (char c : pinned) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << pinned;
}

TEST(RepoTest, DefaultFolderNameDropsEveryLowerCaseCoremlMarker) {
  struct Case {
    std::string name;
    std::string folder;
  };
  for (const Case& c : std::vector<Case>{
           {"silero-vad-coreml", "silero-vad"},
           {"plain-name", "plain-name"},
           {"model-CoreML", "model-CoreML"},
           {"a-coreml-b-coreml", "a-b"},
           {"x-coreml/160ms", "x/160ms"},
           {"-coreml", ""},
           {"coreml", "coreml"},
       }) {
    EXPECT_EQ(Repo::defaultFolderName(c.name), c.folder) << c.name;
  }
}

TEST(RepoTest, EqualityAndHashingSeparateEveryRow) {
  std::unordered_set<Repo> seen(Repo::allCases().begin(), Repo::allCases().end());
  EXPECT_EQ(seen.size(), 49u);
  EXPECT_EQ(Repo(Repo::vad), Repo::fromRawValue(Repo(Repo::vad).rawValue()));
  EXPECT_NE(Repo(Repo::parakeetEou160), Repo(Repo::parakeetEou320));
}

TEST(RepoTest, ParakeetEouRowsShareOneRemotePath) {
  const Repo a = Repo::parakeetEou160, b = Repo::parakeetEou320, c = Repo::parakeetEou1280;
  EXPECT_EQ(a.remotePath(), b.remotePath());
  EXPECT_EQ(b.remotePath(), c.remotePath());
  EXPECT_EQ(a.subPath(), "160ms");
  EXPECT_EQ(b.subPath(), "320ms");
  EXPECT_EQ(c.subPath(), "1280ms");
}

}  // namespace repo_test
}  // namespace
}  // namespace sonveil
