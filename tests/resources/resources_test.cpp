#include "tessel/resources/resources.hpp"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "../support/tree_paths.hpp"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string read_source_file(const std::string& relative) {
  return read_file(tessel::test::source_dir() + "/resources/" + relative);
}

TEST(Resources, EmbeddedBytesEqualTheCommittedFiles) {
  for (const char* path : {"data_science/v4/match.py", "data_science/v4/match_filter.py"}) {
    const std::string expected = read_source_file(path);
    ASSERT_FALSE(expected.empty()) << path;
    EXPECT_EQ(tessel::resources::get(path), expected) << path;
  }
}

// A template NAME.in is embedded as NAME, assembled by the build; its fragments are not embedded.
TEST(Resources, TemplatesAreEmbeddedAssembled) {
  for (const std::string name :
       {"validation/v2/run_validation.py", "feature/env/env_creation.py", "feature/env/env_activation.sh"}) {
    const std::string assembled = read_file(tessel::test::build_dir() + "/resources/" + name);
    ASSERT_FALSE(assembled.empty()) << name;
    EXPECT_EQ(tessel::resources::get(name), assembled) << name;
    EXPECT_EQ(assembled.find("@include "), std::string::npos) << name;
    EXPECT_THROW(tessel::resources::get(name + ".in"), std::logic_error);
  }
  EXPECT_THROW(tessel::resources::get("validation/fragments/merge.py"), std::logic_error);
  EXPECT_THROW(tessel::resources::get("feature/env/fragments/shell_setup.sh"), std::logic_error);
}

// Every edition of media_package/ (a profile NAME.json) is packed by the build and embedded as
// packages/NAME.tar.gz.
TEST(Resources, PackedEditionsAreEmbeddedByName) {
  const std::filesystem::path profiles = tessel::test::source_dir() + "/media_package/profiles";
  int editions = 0;
  for (const auto& entry : std::filesystem::directory_iterator(profiles)) {
    if (entry.path().extension() != ".json") {
      continue;
    }
    const std::string name = "packages/" + entry.path().stem().string() + ".tar.gz";
    const std::string packed = read_file(tessel::test::build_dir() + "/resources/" + name);
    ASSERT_FALSE(packed.empty()) << name;
    EXPECT_EQ(tessel::resources::get(name), packed) << name;
    ++editions;
  }
  if (editions == 0) {
    GTEST_SKIP() << "media_package/ has no edition yet";
  }
}

TEST(Resources, UnknownPathIsAProgrammingError) {
  EXPECT_THROW(tessel::resources::get("feature/env/missing.py"), std::logic_error);
  EXPECT_THROW(tessel::resources::get("feature/env"), std::logic_error);
}

TEST(Resources, FindAnswersNothingForAnUnknownPath) {
  EXPECT_EQ(tessel::resources::find("feature/env/missing.py"), std::nullopt);
  EXPECT_EQ(tessel::resources::find("validation/v2/check_validation.py"),
            tessel::resources::get("validation/v2/check_validation.py"));
}

}  // namespace
