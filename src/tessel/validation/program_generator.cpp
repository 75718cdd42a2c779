#include "tessel/validation/program_generator.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessel/validation/node_names.hpp"

namespace tessel::validation {

namespace {

std::string run_command(bool write_parquet, bool force_spark) {
  std::vector<std::string> command = {"python",   "/input/run_validation.py",
                                      "--input",  "/input/input_data",
                                      "--config", "/input/validation_config",
                                      "--bin",    "/bin/validate",
                                      "--output", write_parquet ? "/output/dataset.parquet" : "/output/dataset.csv",
                                      "--report", "/output/validation-report.json",
                                      "--types",  "/output/types"};
  if (force_spark) command.emplace_back("--force-spark");
  return container_command(std::move(command));
}

// The command of the validation node, encoded once for each choice of the two flags.
std::string_view encoded_run_command(bool write_parquet, bool force_spark) {
  static const std::string commands[2][2] = {{run_command(false, false), run_command(false, true)},
                                             {run_command(true, false), run_command(true, true)}};
  return commands[write_parquet ? 1 : 0][force_spark ? 1 : 0];
}

}  // namespace

void build_program_validation_nodes(ConfigurationElements& nodes, ValidationRequest&& request,
                                    const ProgramGeneratorSettings& settings) {
  const std::string_view name = request.table_name;
  const std::string_view input = request.input;
  const Enclaves& enclaves = request.enclaves;
  append_script_nodes(nodes, settings.run_script, enclaves);
  std::string config = table_node_id(name, config_suffix);
  append_config_node(nodes, config, std::move(request.rules), enclaves);

  std::string validation = table_node_id(name, validation_suffix);
  // The configuration's id moves into the dependencies, and its mount views it there.
  ContainerNode node{.id = validation,
                     .command = encoded_run_command(request.flags.write_parquet, request.flags.force_spark),
                     .mounts = {},
                     .dependencies = id_list(input, run_script_node_id, std::move(config)),
                     .tail = output_tail(settings.with_log_node)};
  const messages::MountView mounts[] = {{"run_validation.py", run_script_node_id},
                                        {"validation_config", node.dependencies.back()},
                                        {"input_data", input}};
  node.mounts = mounts;
  append_container_node(nodes, std::move(node), enclaves);
  append_outcome_nodes(nodes, name, std::move(validation), settings.with_log_node, enclaves);
}

}  // namespace tessel::validation
