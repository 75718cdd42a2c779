#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tessel/messages/user_permission.hpp"

// Names of generated compute nodes: a base followed directly by a fixed suffix (the
// underscore belongs to the suffix). Every compiler that forms or looks up such a name
// forms it here, so that a room and the requests against it agree.
namespace tessel::feature {

inline constexpr std::string_view validation_report_suffix = "_validation_report";
inline constexpr std::string_view env_report_suffix = "_env_report";
inline constexpr std::string_view node_log_suffix = "_log";
inline constexpr std::string_view timer_report_suffix = "_timer_report";
inline constexpr std::string_view env_creation_script_suffix = "_env_creation_script";
inline constexpr std::string_view env_requirements_suffix = "_env_requirements";
inline constexpr std::string_view env_create_suffix = "_env_create";
inline constexpr std::string_view env_activation_script_suffix = "_env_activation_script";

// `base` followed by `suffix`; nothing is checked or trimmed.
std::string suffixed_node_name(std::string_view base, std::string_view suffix);

// The validation report node of the dataset node `base`.
std::string format_validation_report_node_name(std::string_view base);

// The report node of the Python environment `environment`.
std::string format_env_report_node_name(std::string_view environment);

// Execute and retrieve-result permissions for `node_name` + "_log", then the same pair
// for `node_name` + "_timer_report".
std::vector<messages::Permission> build_log_and_timer_report_entries(std::string_view node_name);

// The four permissions of each name in turn, in list order.
std::vector<messages::Permission> build_log_and_timer_report_entries(const std::vector<std::string>& node_names);

}  // namespace tessel::feature
