#include "tessel/resources/resources.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

namespace {

std::string read_source_file(const std::string& relative) {
  std::ifstream in(std::string(TESSEL_SOURCE_DIR) + "/resources/" + relative, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

TEST(Resources, EmbeddedBytesEqualTheCommittedFiles) {
  for (const char* path : {"feature/env/env_creation.py", "feature/env/env_activation.sh", "data_science/v4/match.py",
                           "data_science/v4/match_filter.py"}) {
    const std::string expected = read_source_file(path);
    ASSERT_FALSE(expected.empty()) << path;
    EXPECT_EQ(tessel::resources::get(path), expected) << path;
  }
}

TEST(Resources, UnknownPathIsAProgrammingError) {
  EXPECT_THROW(tessel::resources::get("feature/env/missing.py"), std::logic_error);
  EXPECT_THROW(tessel::resources::get("feature/env"), std::logic_error);
}

}  // namespace
