#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tessel/messages/configuration_element.hpp"
#include "tessel/validation/node_names.hpp"
#include "tessel/validation/validation_config.hpp"

// The validation generators, one per version. A room compiler calls the generator of its
// version once for each table it validates; the call appends to `nodes` the nodes that
// validate the table `name`, whose data is the output of the node `input`, and once per
// room the nodes that all tables share. `validation` is only read. Static nodes run under
// the static content specification, container nodes under the Python specification.
//
// Generators v9 to v15 take the input before the name. They throw a CompileError, having
// appended nothing, when `nodes` holds only one of the shared environment's create and
// activation nodes. No other generator fails.
namespace tessel::validation {

// First generation: configuration, validation, report and check nodes per table; the run
// script writes the validated copy as dataset.csv.
void build_validation_nodes_v2(std::vector<messages::ConfigurationElement>& nodes, std::string_view name,
                               std::string_view input, const ValidationConfigV0& validation,
                               std::string_view static_specification_id, std::uint32_t static_protocol,
                               std::string_view python_specification_id, std::uint32_t python_protocol);
void build_validation_nodes_v3(std::vector<messages::ConfigurationElement>& nodes, std::string_view name,
                               std::string_view input, const ValidationConfigV0& validation,
                               std::string_view static_specification_id, std::uint32_t static_protocol,
                               std::string_view python_specification_id, std::uint32_t python_protocol);

// Second generation: a log node after the validation node; `write_parquet` makes the
// validated copy dataset.parquet; from v5 `force_spark` appends "--force-spark".
void build_validation_nodes_v4(std::vector<messages::ConfigurationElement>& nodes, std::string_view name,
                               std::string_view input, const ValidationConfigV0& validation,
                               std::string_view static_specification_id, std::uint32_t static_protocol,
                               std::string_view python_specification_id, std::uint32_t python_protocol,
                               bool write_parquet);
using SparkProgramGenerator = void(std::vector<messages::ConfigurationElement>& nodes, std::string_view name,
                                   std::string_view input, const ValidationConfigV0& validation,
                                   std::string_view static_specification_id, std::uint32_t static_protocol,
                                   std::string_view python_specification_id, std::uint32_t python_protocol,
                                   bool write_parquet, bool force_spark);
SparkProgramGenerator build_validation_nodes_v5, build_validation_nodes_v6, build_validation_nodes_v7;

// Package-driven generators: the validation package, installed in a Python environment,
// validates the table; the three flags go into the table's arguments file. v8 gives each
// table an environment of its own.
void build_validation_nodes_v8(std::vector<messages::ConfigurationElement>& nodes, std::string_view name,
                               std::string_view input, const ValidationConfigV0& validation,
                               std::string_view static_specification_id, std::uint32_t static_protocol,
                               std::string_view python_specification_id, std::uint32_t python_protocol,
                               bool should_write_parquet, bool force_spark_validation, bool should_drop_invalid_rows);

// v9 to v15 share one environment between the tables of a room; they differ only in the
// requirement text of that environment.
using SharedEnvironmentGenerator = void(std::vector<messages::ConfigurationElement>& nodes, std::string_view input,
                                        std::string_view name, const ValidationConfigV0& validation,
                                        std::string_view static_specification_id, std::uint32_t static_protocol,
                                        std::string_view python_specification_id, std::uint32_t python_protocol,
                                        bool should_write_parquet, bool force_spark_validation,
                                        bool should_drop_invalid_rows);
SharedEnvironmentGenerator build_validation_nodes_v9, build_validation_nodes_v10, build_validation_nodes_v11,
    build_validation_nodes_v12, build_validation_nodes_v13, build_validation_nodes_v14, build_validation_nodes_v15;

}  // namespace tessel::validation
