#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tessel/kd_media/room/room_conditions.hpp"
#include "tessel/media/room_frame.hpp"

// What the node graphs of both generations share: the computations after the ingestion and the
// room frame.
namespace tessel::kd_media {

// Where a generation's computations read the four datasets (the nodes they mount as
// "ingest_audiences", "ingest_matching", "ingest_segments" and "ingest_demographics"), and two
// scripts whose names differ.
struct GraphNames {
  std::string_view audiences;
  std::string_view matching;
  std::string_view segments;
  std::string_view demographics;
  std::string_view lookalike_statistics_script;  // of "get_lookalike_audience_statistics_id"
  std::string_view trigger_script;               // of "run_create_audience_user_list" and its lookalike twin
};

// The computations of KD media rooms after the ingestion, in the room's order, each with its
// condition on the room's facts: those of the first generation with its names, the second
// generation's with the validated datasets.
std::vector<GraphNode> computations(const GraphNames& names);

// The frame of every KD media room with `features`: data partners with "ENABLE_DATA_PARTNER",
// the model-quality participant, containers without memory settings, the configuration file
// "config.json".
media::MediaRoomFrame room_frame(const std::vector<std::string>& features);

}  // namespace tessel::kd_media
