#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tessel/messages/gcg_response.hpp"

// The text of a data room that the driver refused at publication, shared by the response
// decompilers of the media families.
namespace tessel::messages {

// Appends ", <label>: <value>" when the value is present.
void append_validation_error_id(std::string& text, std::string_view label, const std::optional<std::string>& value);

// The message, then each present id in the order compute_node_id, user_permission_id,
// permission_index (decimal), attestation_specification_id, authentication_method_id, the
// last one under the driver's label "authentication_method_iid".
std::string format_data_room_validation_error_ids(const DataRoomValidationError& error);

}  // namespace tessel::messages
