/*
 * Builds the names of generated nodes by joining a base and a fixed suffix, and the permissions to
 * run and read the log and timer report nodes. All names go through suffixed_node_name, so a
 * permission refers to exactly the name a compiler gets for the node. The permission builders
 * differ only in taking one name or a list; both append through the same helper.
 */
#include "tessel/feature/naming.hpp"

#include "tessel/feature/compute_permissions.hpp"
#include "tessel/messages/field_writing.hpp"

namespace tessel::feature {
namespace {

// The execute permission comes first, then the retrieve one; the header promises this order.
void append_execute_and_retrieve(std::vector<messages::Permission>& out, const std::string& node) {
  out.push_back(new_execute_compute_permission(node));
  out.push_back(new_retrieve_compute_result_permission(node));
}

void append_log_and_timer_report_entries(std::vector<messages::Permission>& out, std::string_view node_name) {
  append_execute_and_retrieve(out, suffixed_node_name(node_name, node_log_suffix));
  append_execute_and_retrieve(out, suffixed_node_name(node_name, timer_report_suffix));
}

}  // namespace

std::string suffixed_node_name(std::string_view base, std::string_view suffix) {
  std::string name;
  const std::size_t size = base.size() + suffix.size();
  // The length the name is given is `size`, not the one the operation is handed, which may be larger. Both parts are
  // mostly short: they are copied without a call.
  name.resize_and_overwrite(size, [&](char* data, std::size_t) {
    // The inner write_raw returns the position where it stopped and the outer one goes on from
    // there: "ds" and "_log" give "ds_log".
    messages::fields::write_raw(messages::fields::write_raw(data, base), suffix);
    return size;
  });
  return name;
}

std::string format_validation_report_node_name(std::string_view base) {
  return suffixed_node_name(base, validation_report_suffix);
}

std::string format_env_report_node_name(std::string_view environment) {
  return suffixed_node_name(environment, env_report_suffix);
}

std::vector<messages::Permission> build_log_and_timer_report_entries(std::string_view node_name) {
  std::vector<messages::Permission> out;
  // Two nodes, the log and the timer report, with two permissions each.
  out.reserve(4);
  append_log_and_timer_report_entries(out, node_name);
  return out;
}

std::vector<messages::Permission> build_log_and_timer_report_entries(const std::vector<std::string>& node_names) {
  std::vector<messages::Permission> out;
  // Three names make 12 entries. A name that is listed twice gets its four permissions twice, and
  // an empty list gives an empty result.
  out.reserve(4 * node_names.size());
  for (const std::string& name : node_names) append_log_and_timer_report_entries(out, name);
  return out;
}

}  // namespace tessel::feature
