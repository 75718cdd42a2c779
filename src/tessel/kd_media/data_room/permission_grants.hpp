#pragma once

#include <string_view>
#include <vector>

#include "tessel/messages/user_permission.hpp"

// The permissions on the companion nodes that the KD media compute versions add next to a
// computation (its log and timer report) or next to a dataset (its validation and validation
// log), with the participant roles that receive them.
namespace tessel::kd_media {

struct NodePermissionGrant {
  messages::Permission permission;
  bool advertisers = false;
  bool publishers = false;
  bool observers = false;
  bool agencies = false;
  bool data_partners = false;
  bool model_quality_participant = false;

  bool operator==(const NodePermissionGrant&) const = default;
};

// Execute and retrieve-result on `node_name` + "_log", then on `node_name` + "_timer_report",
// for every role but the model-quality participant.
std::vector<NodePermissionGrant> build_log_and_timer_report_grants(std::string_view node_name);

// Execute and retrieve-result on `dataset` + "_validation", then on `dataset` +
// "_validation_log", for every role but the model-quality participant.
std::vector<NodePermissionGrant> build_validation_and_validation_log_grants(std::string_view dataset);

}  // namespace tessel::kd_media
