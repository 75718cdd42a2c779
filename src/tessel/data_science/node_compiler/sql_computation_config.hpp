#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tessel/messages/sql_worker_configuration.hpp"

namespace tessel::data_science {

// One table mapping of an SQL or SQLite node whose node was found in the room.
struct ResolvedTableMapping {
  std::string_view node_id;                  // the mapping's nodeId, in the node that holds the mapping
  std::string main_id;                       // the compute node that holds that node's result
  std::optional<std::string> additional_id;  // a further compute node a dependent also lists
  std::string table_name;                    // the mapping's tableName

  bool operator==(const ResolvedTableMapping&) const = default;
};

// The length-delimited SQL worker configuration holding the computation variant: the statement, the privacy
// setting when given, no constraints, and one table -> main id binding per mapping in order. An SQLite node passes
// no privacy setting. Written straight from the arguments, without copying them into a message first.
std::string encode_sql_computation_worker_config(const std::string& statement,
                                                 const std::optional<messages::PrivacySettings>& privacy,
                                                 std::span<const ResolvedTableMapping> dependencies);

}  // namespace tessel::data_science
