/*
 * Checks the two JSON forms of a statistics configuration, which differ only in how they treat an
 * absent dataset: `serialize_statistics_config_v0` leaves its key out, while
 * `serialize_statistics_config` writes the key with null. Both write into a string that the caller
 * passes, and the tests compare the exact text, so key order and spacing count too.
 */
#include "tessel/data_lab/room/statistics_config.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using tessel::data_lab::StatisticsConfig;

// With the four paths present nothing is left out or null, so this one text is the expected result
// of both forms.
const char* const all_four =
    R"({"dataset_users":{"path":"/input/dataset_users"},"dataset_segments":{"path":"/input/dataset_segments"},)"
    R"("dataset_demographics":{"path":"/input/dataset_demographics"},)"
    R"("dataset_embeddings":{"path":"/input/dataset_embeddings"}})";

// The users path is fixed because it is present in each case; std::nullopt for one of the others
// stands for a dataset the lab lacks.
StatisticsConfig config(std::optional<std::string> segments, std::optional<std::string> demographics,
                        std::optional<std::string> embeddings) {
  return {.dataset_users = "/input/dataset_users",
          .dataset_segments = std::move(segments),
          .dataset_demographics = std::move(demographics),
          .dataset_embeddings = std::move(embeddings)};
}

TEST(StatisticsConfig, OmittingAndNullForms) {
  struct Case {
    const char* label;
    StatisticsConfig config;
    const char* omitting;
    const char* null;
  };
  const Case cases[] = {
      {"all four", config("/input/dataset_segments", "/input/dataset_demographics", "/input/dataset_embeddings"),
       all_four, all_four},
      {"users and segments", config("/input/dataset_segments", std::nullopt, std::nullopt),
       R"({"dataset_users":{"path":"/input/dataset_users"},"dataset_segments":{"path":"/input/dataset_segments"}})",
       R"({"dataset_users":{"path":"/input/dataset_users"},"dataset_segments":{"path":"/input/dataset_segments"},)"
       R"("dataset_demographics":null,"dataset_embeddings":null})"},
      {"users and embeddings", config(std::nullopt, std::nullopt, "/e"),
       R"({"dataset_users":{"path":"/input/dataset_users"},"dataset_embeddings":{"path":"/e"}})",
       R"({"dataset_users":{"path":"/input/dataset_users"},"dataset_segments":null,"dataset_demographics":null,)"
       R"("dataset_embeddings":{"path":"/e"}})"},
      {"users only", config(std::nullopt, std::nullopt, std::nullopt),
       R"({"dataset_users":{"path":"/input/dataset_users"}})",
       R"({"dataset_users":{"path":"/input/dataset_users"},"dataset_segments":null,"dataset_demographics":null,)"
       R"("dataset_embeddings":null})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The text already in the string must survive, which shows that the serializer appends rather
    // than overwrites.
    std::string omitting = "kept:";
    tessel::data_lab::serialize_statistics_config_v0(c.config, omitting);
    EXPECT_EQ(omitting, std::string("kept:") + c.omitting);
    std::string null;
    tessel::data_lab::serialize_statistics_config(c.config, null);
    EXPECT_EQ(null, c.null);
  }
}

TEST(StatisticsConfig, PathsAreEscaped) {
  StatisticsConfig escaped = config(std::nullopt, "a\"b\\c\n", std::nullopt);
  escaped.dataset_users = "/in\x01";
  std::string out;
  tessel::data_lab::serialize_statistics_config_v0(escaped, out);
  EXPECT_EQ(out, R"({"dataset_users":{"path":"/in\u0001"},"dataset_demographics":{"path":"a\"b\\c\n"}})");
}

}  // namespace
