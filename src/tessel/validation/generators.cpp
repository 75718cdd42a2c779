#include "tessel/validation/generators.hpp"

#include "tessel/resources/resources.hpp"
#include "tessel/validation/program_generator.hpp"

namespace tessel::validation {

void build_validation_nodes_v2(ConfigurationElements& nodes, std::string_view name, std::string_view input,
                               const ValidationConfigV0& validation, std::string_view static_specification_id,
                               std::uint32_t static_protocol, std::string_view python_specification_id,
                               std::uint32_t python_protocol) {
  build_program_validation_nodes(nodes, name, input, validation,
                                 {static_specification_id, static_protocol, python_specification_id, python_protocol},
                                 {.run_script = resources::get("validation/v2/run_validation.py")});
}

void build_validation_nodes_v3(ConfigurationElements& nodes, std::string_view name, std::string_view input,
                               const ValidationConfigV0& validation, std::string_view static_specification_id,
                               std::uint32_t static_protocol, std::string_view python_specification_id,
                               std::uint32_t python_protocol) {
  build_program_validation_nodes(nodes, name, input, validation,
                                 {static_specification_id, static_protocol, python_specification_id, python_protocol},
                                 {.run_script = resources::get("validation/v3/run_validation.py")});
}

void build_validation_nodes_v4(ConfigurationElements& nodes, std::string_view name, std::string_view input,
                               const ValidationConfigV0& validation, std::string_view static_specification_id,
                               std::uint32_t static_protocol, std::string_view python_specification_id,
                               std::uint32_t python_protocol, bool write_parquet) {
  build_program_validation_nodes(nodes, name, input, validation,
                                 {static_specification_id, static_protocol, python_specification_id, python_protocol},
                                 {.run_script = resources::get("validation/v4/run_validation.py"),
                                  .with_log_node = true,
                                  .write_parquet = write_parquet});
}

void build_validation_nodes_v5(ConfigurationElements& nodes, std::string_view name, std::string_view input,
                               const ValidationConfigV0& validation, std::string_view static_specification_id,
                               std::uint32_t static_protocol, std::string_view python_specification_id,
                               std::uint32_t python_protocol, bool write_parquet, bool force_spark) {
  build_program_validation_nodes(nodes, name, input, validation,
                                 {static_specification_id, static_protocol, python_specification_id, python_protocol},
                                 {.run_script = resources::get("validation/v5/run_validation.py"),
                                  .with_log_node = true,
                                  .write_parquet = write_parquet,
                                  .force_spark = force_spark});
}

void build_validation_nodes_v6(ConfigurationElements& nodes, std::string_view name, std::string_view input,
                               const ValidationConfigV0& validation, std::string_view static_specification_id,
                               std::uint32_t static_protocol, std::string_view python_specification_id,
                               std::uint32_t python_protocol, bool write_parquet, bool force_spark) {
  build_program_validation_nodes(nodes, name, input, validation,
                                 {static_specification_id, static_protocol, python_specification_id, python_protocol},
                                 {.run_script = resources::get("validation/v6/run_validation.py"),
                                  .with_log_node = true,
                                  .write_parquet = write_parquet,
                                  .force_spark = force_spark});
}

void build_validation_nodes_v7(ConfigurationElements& nodes, std::string_view name, std::string_view input,
                               const ValidationConfigV0& validation, std::string_view static_specification_id,
                               std::uint32_t static_protocol, std::string_view python_specification_id,
                               std::uint32_t python_protocol, bool write_parquet, bool force_spark) {
  build_program_validation_nodes(nodes, name, input, validation,
                                 {static_specification_id, static_protocol, python_specification_id, python_protocol},
                                 {.run_script = resources::get("validation/v7/run_validation.py"),
                                  .with_log_node = true,
                                  .write_parquet = write_parquet,
                                  .force_spark = force_spark});
}

}  // namespace tessel::validation
