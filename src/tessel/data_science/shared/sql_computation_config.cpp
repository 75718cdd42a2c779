/*
 * Packs a SQL statement, its optional privacy settings and its resolved table dependencies into
 * one configuration message.
 */
#include "tessel/data_science/shared/sql_computation_config.hpp"

namespace tessel::data_science {

messages::ComputationConfiguration build_sql_computation_worker_config(
    const std::string& statement, const std::optional<messages::PrivacySettings>& privacy,
    const std::vector<ResolvedTableMapping>& dependencies) {
  messages::ComputationConfiguration configuration{.sqlStatement = statement, .privacySettings = privacy};
  configuration.tableDependencyMappings.reserve(dependencies.size());
  for (const ResolvedTableMapping& dependency : dependencies) {
    // The mappings keep the order of `dependencies`; a table listed twice gives two mappings, as
    // nothing is merged or checked here.
    configuration.tableDependencyMappings.push_back({.table = dependency.table_name, .dependency = dependency.main_id});
  }
  return configuration;
}

}  // namespace tessel::data_science
