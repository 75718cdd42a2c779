#include "tessel/validation/generators.hpp"

#include "tessel/resources/resources.hpp"
#include "tessel/validation/package_generator.hpp"
#include "tessel/validation/program_generator.hpp"

namespace tessel::validation {

namespace {

void build_shared_environment_nodes(std::vector<messages::ConfigurationElement>& nodes, std::string_view input,
                                    std::string_view name, const ValidationConfigV0& validation,
                                    std::string_view static_specification_id, std::uint32_t static_protocol,
                                    std::string_view python_specification_id, std::uint32_t python_protocol,
                                    bool should_write_parquet, bool force_spark_validation,
                                    bool should_drop_invalid_rows, std::string_view requirements_resource) {
  build_package_validation_nodes(
      nodes, name, input, validation,
      {{static_specification_id, static_protocol}, {python_specification_id, python_protocol}},
      {should_write_parquet, force_spark_validation, should_drop_invalid_rows},
      {.environment = EnvironmentScope::shared, .requirements = resources::get(requirements_resource)});
}

}  // namespace

void build_validation_nodes_v2(std::vector<messages::ConfigurationElement>& nodes, std::string_view name,
                               std::string_view input, const ValidationConfigV0& validation,
                               std::string_view static_specification_id, std::uint32_t static_protocol,
                               std::string_view python_specification_id, std::uint32_t python_protocol) {
  build_program_validation_nodes(
      nodes, name, input, validation,
      {{static_specification_id, static_protocol}, {python_specification_id, python_protocol}},
      {.run_script = resources::get("validation/v2/run_validation.py")});
}

void build_validation_nodes_v3(std::vector<messages::ConfigurationElement>& nodes, std::string_view name,
                               std::string_view input, const ValidationConfigV0& validation,
                               std::string_view static_specification_id, std::uint32_t static_protocol,
                               std::string_view python_specification_id, std::uint32_t python_protocol) {
  build_program_validation_nodes(
      nodes, name, input, validation,
      {{static_specification_id, static_protocol}, {python_specification_id, python_protocol}},
      {.run_script = resources::get("validation/v3/run_validation.py")});
}

void build_validation_nodes_v4(std::vector<messages::ConfigurationElement>& nodes, std::string_view name,
                               std::string_view input, const ValidationConfigV0& validation,
                               std::string_view static_specification_id, std::uint32_t static_protocol,
                               std::string_view python_specification_id, std::uint32_t python_protocol,
                               bool write_parquet) {
  build_program_validation_nodes(
      nodes, name, input, validation,
      {{static_specification_id, static_protocol}, {python_specification_id, python_protocol}},
      {.run_script = resources::get("validation/v4/run_validation.py"),
       .with_log_node = true,
       .write_parquet = write_parquet});
}

void build_validation_nodes_v5(std::vector<messages::ConfigurationElement>& nodes, std::string_view name,
                               std::string_view input, const ValidationConfigV0& validation,
                               std::string_view static_specification_id, std::uint32_t static_protocol,
                               std::string_view python_specification_id, std::uint32_t python_protocol,
                               bool write_parquet, bool force_spark) {
  build_program_validation_nodes(
      nodes, name, input, validation,
      {{static_specification_id, static_protocol}, {python_specification_id, python_protocol}},
      {.run_script = resources::get("validation/v5/run_validation.py"),
       .with_log_node = true,
       .write_parquet = write_parquet,
       .force_spark = force_spark});
}

void build_validation_nodes_v6(std::vector<messages::ConfigurationElement>& nodes, std::string_view name,
                               std::string_view input, const ValidationConfigV0& validation,
                               std::string_view static_specification_id, std::uint32_t static_protocol,
                               std::string_view python_specification_id, std::uint32_t python_protocol,
                               bool write_parquet, bool force_spark) {
  build_program_validation_nodes(
      nodes, name, input, validation,
      {{static_specification_id, static_protocol}, {python_specification_id, python_protocol}},
      {.run_script = resources::get("validation/v6/run_validation.py"),
       .with_log_node = true,
       .write_parquet = write_parquet,
       .force_spark = force_spark});
}

void build_validation_nodes_v7(std::vector<messages::ConfigurationElement>& nodes, std::string_view name,
                               std::string_view input, const ValidationConfigV0& validation,
                               std::string_view static_specification_id, std::uint32_t static_protocol,
                               std::string_view python_specification_id, std::uint32_t python_protocol,
                               bool write_parquet, bool force_spark) {
  // v7 behaves as v6 and runs v6's script.
  build_validation_nodes_v6(nodes, name, input, validation, static_specification_id, static_protocol,
                            python_specification_id, python_protocol, write_parquet, force_spark);
}

void build_validation_nodes_v8(std::vector<messages::ConfigurationElement>& nodes, std::string_view name,
                               std::string_view input, const ValidationConfigV0& validation,
                               std::string_view static_specification_id, std::uint32_t static_protocol,
                               std::string_view python_specification_id, std::uint32_t python_protocol,
                               bool should_write_parquet, bool force_spark_validation, bool should_drop_invalid_rows) {
  build_package_validation_nodes(
      nodes, name, input, validation,
      {{static_specification_id, static_protocol}, {python_specification_id, python_protocol}},
      {should_write_parquet, force_spark_validation, should_drop_invalid_rows},
      {.environment = EnvironmentScope::per_table, .requirements = resources::get("validation/v8/requirements.txt")});
}

// The entry points of v9 to v15: the shared procedure with the version's requirement text.
#define TESSEL_SHARED_ENVIRONMENT_GENERATOR(version)                                                              \
  void build_validation_nodes_v##version(                                                                         \
      std::vector<messages::ConfigurationElement>& nodes, std::string_view input, std::string_view name,          \
      const ValidationConfigV0& validation, std::string_view static_specification_id, std::uint32_t static_protocol, \
      std::string_view python_specification_id, std::uint32_t python_protocol, bool should_write_parquet,         \
      bool force_spark_validation, bool should_drop_invalid_rows) {                                               \
    build_shared_environment_nodes(nodes, input, name, validation, static_specification_id, static_protocol,     \
                                   python_specification_id, python_protocol, should_write_parquet,              \
                                   force_spark_validation, should_drop_invalid_rows,                            \
                                   "validation/v" #version "/requirements.txt");                                \
  }

TESSEL_SHARED_ENVIRONMENT_GENERATOR(9)
TESSEL_SHARED_ENVIRONMENT_GENERATOR(10)
TESSEL_SHARED_ENVIRONMENT_GENERATOR(11)
TESSEL_SHARED_ENVIRONMENT_GENERATOR(12)
TESSEL_SHARED_ENVIRONMENT_GENERATOR(13)
TESSEL_SHARED_ENVIRONMENT_GENERATOR(14)
TESSEL_SHARED_ENVIRONMENT_GENERATOR(15)

#undef TESSEL_SHARED_ENVIRONMENT_GENERATOR

}  // namespace tessel::validation
