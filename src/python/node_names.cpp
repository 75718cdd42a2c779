/*
 * Answers two naming lookups: a node id from a node value and a list of flags, and node names from
 * a data type.
 */
#include "python/operations.hpp"
#include "tessel/feature/data_lab_node.hpp"

namespace tessel::python::ops {

Value get_data_lab_node_id(Args& args) {
  return feature::data_lab_node_id(*feature::data_lab_node_from_value(args.integer(0)), args.list(1));
}

Value get_lookalike_media_node_names_from_data_lab_data_type(Args& args) {
  return feature::lookalike_media_node_name_from_data_type(args.text(0));
}

}  // namespace tessel::python::ops
