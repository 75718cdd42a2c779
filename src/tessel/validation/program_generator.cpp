#include "tessel/validation/program_generator.hpp"

#include <string>

#include "tessel/validation/node_names.hpp"

namespace tessel::validation {

void build_program_validation_nodes(ConfigurationElements& nodes, const ValidationRequest& request,
                                    const ProgramGeneratorSettings& settings) {
  const std::string_view name = request.table_name;
  const std::string_view input = request.input;
  const Enclaves& enclaves = request.enclaves;
  append_script_nodes(nodes, settings.run_script, enclaves);
  append_config_node(nodes, name, request.rules, enclaves);

  const std::string config = table_node_id(name, config_suffix);
  std::vector<std::string> command = {
      "python",   "/input/run_validation.py",
      "--input",  "/input/input_data",
      "--config", "/input/validation_config",
      "--bin",    "/bin/validate",
      "--output", request.flags.write_parquet ? "/output/dataset.parquet" : "/output/dataset.csv",
      "--report", "/output/validation-report.json",
      "--types",  "/output/types"};
  if (request.flags.force_spark) command.emplace_back("--force-spark");
  append_container_node(nodes,
                        {.id = table_node_id(name, validation_suffix),
                         .command = std::move(command),
                         .mounts = {{"run_validation.py", std::string(run_script_node_id)},
                                    {"validation_config", config},
                                    {"input_data", std::string(input)}},
                         .dependencies = {std::string(input), std::string(run_script_node_id), config},
                         .logs_on_success = settings.with_log_node},
                        enclaves);
  append_outcome_nodes(nodes, name, settings.with_log_node, enclaves);
}

}  // namespace tessel::validation
