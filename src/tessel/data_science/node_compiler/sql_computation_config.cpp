#include "tessel/data_science/node_compiler/sql_computation_config.hpp"

#include <cstdint>

#include "tessel/messages/field_writing.hpp"

namespace tessel::data_science {
namespace fields = messages::fields;

namespace {

// The fields of ComputationConfiguration (its constraints stay empty) and of the messages in it, from their tables.
constexpr std::uint32_t statement_field = proto::number_of<&messages::ComputationConfiguration::sqlStatement>;
constexpr std::uint32_t privacy_field = proto::number_of<&messages::ComputationConfiguration::privacySettings>;
constexpr std::uint32_t mapping_field = proto::number_of<&messages::ComputationConfiguration::tableDependencyMappings>;
constexpr std::uint32_t table_field = proto::number_of<&messages::TableDependencyMapping::table>;
constexpr std::uint32_t dependency_field = proto::number_of<&messages::TableDependencyMapping::dependency>;
constexpr std::uint32_t computation_member =
    proto::member_number_of<&messages::SqlWorkerConfiguration::configuration, messages::ComputationConfiguration>;
constexpr std::uint32_t group_size_field = proto::number_of<&messages::PrivacySettings::minAggregationGroupSize>;

std::size_t privacy_size(const messages::PrivacySettings& privacy) {
  return fields::varint_size(group_size_field, privacy.minAggregationGroupSize);
}

std::size_t mapping_size(const ResolvedTableMapping& mapping) {
  return fields::string_size(table_field, mapping.table_name) + fields::string_size(dependency_field, mapping.main_id);
}

}  // namespace

std::string encode_sql_computation_worker_config(const std::string& statement,
                                                 const std::optional<messages::PrivacySettings>& privacy,
                                                 std::span<const ResolvedTableMapping> dependencies) {
  std::size_t computation = fields::string_size(statement_field, statement);
  if (privacy) computation += fields::delimited_size(privacy_field, privacy_size(*privacy));
  for (const ResolvedTableMapping& mapping : dependencies) {
    computation += fields::delimited_size(mapping_field, mapping_size(mapping));
  }
  const std::size_t body = fields::delimited_size(computation_member, computation);
  const std::size_t total = proto::varint_size(body) + body;
  std::string out;
  // The length the string is given is `total`, not the one the operation is handed, which may be larger.
  out.resize_and_overwrite(total, [&](char* data, std::size_t) {
    char* at = fields::write_delimited_head(proto::write_varint(data, body), computation_member, computation);
    at = fields::write_string(at, statement_field, statement);
    if (privacy) {
      at = fields::write_delimited_head(at, privacy_field, privacy_size(*privacy));
      at = fields::write_varint(at, group_size_field, privacy->minAggregationGroupSize);
    }
    for (const ResolvedTableMapping& mapping : dependencies) {
      at = fields::write_delimited_head(at, mapping_field, mapping_size(mapping));
      at = fields::write_string(fields::write_string(at, table_field, mapping.table_name), dependency_field,
                                mapping.main_id);
    }
    return total;
  });
  return out;
}

}  // namespace tessel::data_science
