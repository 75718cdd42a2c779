#pragma once

#include <string>
#include <string_view>

// Names of the validation nodes. A table's nodes are its name followed by a fixed suffix;
// the script nodes and the shared environment are named once per room.
namespace tessel::validation {

inline constexpr std::string_view run_script_node_id = "__validation_script";
inline constexpr std::string_view check_script_node_id = "__validation_check";
// The Python environment that generators v9 to v15 share between all tables of a room.
inline constexpr std::string_view shared_environment_name = "__validation_python_env";

inline constexpr std::string_view config_suffix = "_validation_config";
inline constexpr std::string_view validation_suffix = "_validation";
inline constexpr std::string_view log_suffix = "_validation_log";
inline constexpr std::string_view args_suffix = "_validation_args";
inline constexpr std::string_view check_suffix = "_validation_check";

// `name` followed by `suffix`.
std::string table_node_id(std::string_view name, std::string_view suffix);

// The report node of table `name`: name + "_validation_report".
std::string format_validation_report_node_id(std::string_view name);

// The report node of the environment of table `name` made by generator v8:
// name + "_validation_env_report".
std::string format_table_validation_env_report_node_id(std::string_view name);

// The report node of the shared environment of generators v9 to v15.
std::string format_validation_env_report_node_id();

}  // namespace tessel::validation
