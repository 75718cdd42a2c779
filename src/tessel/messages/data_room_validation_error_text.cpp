/*
 * Joins the message of a refused room and the ids its error carries into one string. Each id
 * passes through the same helper, which skips absent ones.
 */
#include "tessel/messages/data_room_validation_error_text.hpp"

namespace tessel::messages {

void append_validation_error_id(std::string& text, std::string_view label, const std::optional<std::string>& value) {
  // Only absence skips: a present but empty value still leaves its label.
  if (!value) return;
  text.append(", ").append(label).append(": ").append(*value);
}

std::string format_data_room_validation_error_ids(const DataRoomValidationError& error) {
  std::string text = error.message;
  append_validation_error_id(text, "compute_node_id", error.compute_node_id);
  append_validation_error_id(text, "user_permission_id", error.user_permission_id);
  std::optional<std::string> permission_index;
  // An index of 0 is present too and gives ", permission_index: 0".
  if (error.permission_index) permission_index = std::to_string(*error.permission_index);
  append_validation_error_id(text, "permission_index", permission_index);
  append_validation_error_id(text, "attestation_specification_id", error.attestation_specification_id);
  append_validation_error_id(text, "authentication_method_iid", error.authentication_method_id);
  return text;
}

}  // namespace tessel::messages
