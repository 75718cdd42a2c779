#pragma once

#include "tessel/media/room_context.hpp"

// The node builders of KD media v0 rooms: each adds a script node (the computation's name +
// "_script.py") and the Python node that runs it; the scripts are resources under kd_media/v0/.
namespace tessel::kd_media {

using KdMediaGraphBuilder = media::RoomContext;

// The inputs every computation mounts after its own: the package archive and "config.json".
media::InputMount package_archive_mount();
media::InputMount config_mount();

void add_estimate_audience_size_for_advertiser_node(KdMediaGraphBuilder& builder);
void add_estimate_audience_size_for_advertiser_lal_node(KdMediaGraphBuilder& builder);
void add_estimate_audience_size_for_publisher_node(KdMediaGraphBuilder& builder);
void add_estimate_audience_size_for_publisher_lal_node(KdMediaGraphBuilder& builder);
void add_lookalike_audience_statistics_node(KdMediaGraphBuilder& builder);

void add_create_audience_user_list_node(KdMediaGraphBuilder& builder);
void add_create_audience_user_list_lal_node(KdMediaGraphBuilder& builder);
void add_run_create_audience_user_list_node(KdMediaGraphBuilder& builder);
void add_run_create_audience_user_list_lal_node(KdMediaGraphBuilder& builder);
void add_get_audience_user_list_for_publisher_node(KdMediaGraphBuilder& builder);
void add_get_audience_user_list_for_advertiser_node(KdMediaGraphBuilder& builder);
// The two lookalike downloads also depend on "compute_overlap" in rooms with remarketing or
// rule-based audiences.
void add_get_audience_user_list_for_publisher_lal_node(KdMediaGraphBuilder& builder);
void add_get_audience_user_list_for_advertiser_lal_node(KdMediaGraphBuilder& builder);

void add_score_users_for_model_evaluation_node(KdMediaGraphBuilder& builder);
void add_retrieve_model_quality_report_node(KdMediaGraphBuilder& builder);

}  // namespace tessel::kd_media
