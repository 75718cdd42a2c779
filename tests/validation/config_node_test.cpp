// The configuration node that every generator writes: a hashed column reaches the
// validation as a column of format HASH_SHA256_HEX without `hashWith`.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "generator_cases.hpp"
#include "tessel/messages/static_content_configuration.hpp"
#include "tessel/proto/wire.hpp"
#include "tessel/validation/reused_rules.hpp"

namespace {

using namespace tessel::testing;
using tessel::feature::FormatType;
using tessel::feature::HashingAlgorithm;
using namespace tessel::validation;

TEST(ConfigNode, EveryGeneratorDeclaresHashedColumnsByTheirFormat) {
  const ValidationConfigV0 validation{
      .columns = {{.name = "email",
                   .format_type = FormatType::String,
                   .allow_null = false,
                   .hash_with = HashingAlgorithm::Sha256Hex},
                  {.name = "phone",
                   .format_type = FormatType::PhoneNumberE164,
                   .allow_null = true,
                   .hash_with = HashingAlgorithm::Sha256Hex,
                   .in_range = NumericRangeRule{.greater_than = 1.5}},
                  {.name = "age",
                   .format_type = FormatType::Integer,
                   .allow_null = true,
                   .in_range = NumericRangeRule{.greater_than = 0.0}}},
      .table = TableValidationV0{.allow_empty = false,
                                 .uniqueness = UniquenessValidationRule{.unique_keys = {{.columns = {0}}}}}};
  const ValidationConfigV0 original = validation;
  const std::string expected =
      R"({"version":"v0","config":{"columns":[{"name":"email","formatType":"HASH_SHA256_HEX","allowNull":false},)"
      R"({"name":"phone","formatType":"HASH_SHA256_HEX","allowNull":true,"inRange":{"greaterThanEquals":null,)"
      R"("greaterThan":1.5,"lessThan":null,"lessThanEquals":null}},{"name":"age","formatType":"INTEGER","allowNull":true,)"
      R"("inRange":{"greaterThanEquals":null,"greaterThan":0.0,"lessThan":null,"lessThanEquals":null}}],)"
      R"("table":{"allowEmpty":false,"uniqueness":{"uniqueKeys":[{"columns":[0]}]}}}})";
  for (int version = 2; version <= 15; ++version) {
    SCOPED_TRACE("v" + std::to_string(version));
    ConfigurationElements nodes;
    call_generator(version, nodes, "users", "users", validation);
    EXPECT_EQ(static_content(nodes, "users_validation_config"), expected);
  }
  EXPECT_EQ(validation, original);
}

// The document is written straight into the static node's configuration, whose heads are filled in afterwards:
// they must be the ones the plain encoding gives, whatever number of bytes the lengths take.
TEST(ConfigNode, ConfigurationWrittenInPlaceIsThePlainEncodingOfTheDocument) {
  const auto rules_of = [](std::size_t columns, std::size_t name_size) {
    ValidationConfigV0 rules;
    for (std::size_t i = 0; i < columns; ++i) {
      rules.columns.push_back({.name = std::to_string(i) + std::string(name_size, 'n'),
                               .format_type = FormatType::Float,
                               .allow_null = i % 2 == 0,
                               .hash_with = i % 3 == 0 ? std::optional(HashingAlgorithm::Sha256Hex) : std::nullopt,
                               .in_range = NumericRangeRule{.greater_than_equals = -1.25, .less_than = 1e300}});
    }
    return rules;
  };
  struct Case {
    std::size_t columns;
    std::size_t name_size;
    std::size_t length_bytes;  // of the document's length
  };
  // Lengths of one, two and three bytes, the last also from a document far longer than its columns suggest.
  for (const Case& c : {Case{0, 0, 1}, Case{2, 8, 2}, Case{200, 8, 3}, Case{1, 20'000, 3}}) {
    SCOPED_TRACE(::testing::Message() << c.columns << " columns, names of " << c.name_size);
    const ValidationConfigV0 rules = rules_of(c.columns, c.name_size);
    const std::string document = validation_config_document(rules);
    EXPECT_EQ(encode_config_document(rules), tessel::messages::encode_static_content_config(document));
    EXPECT_EQ(document.find("hashWith"), std::string::npos);
    EXPECT_EQ(tessel::proto::varint_size(document.size()), c.length_bytes);
  }
}

// Each table's rules are built in the storage of the rules the table before wrote: nothing of those may remain,
// whether the next table has more or fewer columns, longer or shorter names, or table rules or none.
TEST(ConfigNode, RulesBuiltInTheLastTablesStorageHoldOnlyTheirOwn) {
  const auto column = [](std::string name, FormatType format) {
    return ColumnValidationV0{.name = std::move(name), .format_type = format, .allow_null = true};
  };
  ColumnValidationV0 hashed = column("a hashed column with a long name", FormatType::String);
  hashed.hash_with = HashingAlgorithm::Sha256Hex;
  hashed.in_range = NumericRangeRule{.less_than = 2.5};
  const std::vector<ValidationConfigV0> tables = {
      {.columns = {hashed, column("second", FormatType::Integer), column("third", FormatType::Email)},
       .table = TableValidationV0{.allow_empty = true,
                                  .uniqueness =
                                      UniquenessValidationRule{.unique_keys = {{.columns = {0, 2}}, {.columns = {1}}}},
                                  .num_rows = NumRowsValidationRule{.at_least = 1, .at_most = 9}}},
      {.columns = {column("x", FormatType::Float)}, .table = std::nullopt},
      {.columns = {}, .table = TableValidationV0{.uniqueness = UniquenessValidationRule{.unique_keys = {{}}}}},
      {.columns = {column("another long column name", FormatType::String), column("y", FormatType::Float)},
       .table = TableValidationV0{.allow_empty = false}},
  };
  ConfigurationElements nodes;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    SCOPED_TRACE(i);
    const ValidationConfigV0 rules = reused_rules(
        tables[i].table, tables[i].columns, [](const ColumnValidationV0& c) -> const auto& { return c; });
    EXPECT_EQ(rules, tables[i]);
    const std::string name = "table" + std::to_string(i);
    call_generator(3, nodes, name, name, rules);
    EXPECT_EQ(static_content(nodes, name + "_validation_config"), validation_config_document(tables[i]));
  }
}

}  // namespace
