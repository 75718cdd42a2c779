/*
 * Gives the operations one common signature, so that the function table can hold them side by side
 * and call_function can treat them alike. Arguments are fetched by position, so the indices an
 * operation uses must agree with the parameter order of its table row.
 */
#pragma once

#include "python/frame.hpp"

// The family operations behind the module functions, one per function, each taking the
// converted arguments and returning the value to hand back.
namespace tessel::python::ops {

Value compile_data_science_commit(Args& args);
Value compile_data_science_data_room(Args& args);
Value upgrade_data_science_data_room_to_latest(Args& args);
Value verify_configuration_commit(Args& args);
// Takes the low-level data room, the list of low-level commits and the high-level bytes, in that
// order.
Value verify_data_room(Args& args);
Value compile_data_lab(Args& args);
Value create_data_lab(Args& args);
Value get_data_lab_features(Args& args);
// All four arguments are texts, so only their order tells them apart: data lab, driver
// specification, python specification, root certificate.
Value update_data_lab_enclave_specifications(Args& args);
// The data lab is argument 0 and the DCR argument 1, as in the other two compatibility checks.
Value is_data_lab_compatible_with_media_insights_dcr(Args& args);
Value get_data_lab_node_id(Args& args);
Value get_lookalike_media_node_names_from_data_lab_data_type(Args& args);
Value is_data_lab_compatible_with_lookalike_media_dcr(Args& args);
Value compile_lookalike_media_data_room(Args& args);
Value create_lookalike_media_data_room(Args& args);
Value get_lookalike_media_data_room_features(Args& args);
Value get_lookalike_media_data_room_consumed_datasets(Args& args);
Value compile_lookalike_media_request(Args& args);
Value decompile_lookalike_media_response(Args& args);
Value compile_media_insights_dcr(Args& args);
Value create_media_insights_dcr(Args& args);
Value get_media_insights_dcr_features(Args& args);
Value get_media_insights_data_room_requirements(Args& args);
Value upgrade_media_insights_dcr_to_latest(Args& args);
Value compile_media_insights_request(Args& args);
Value decompile_media_insights_response(Args& args);
Value compile_kd_media_dcr(Args& args);
Value create_kd_media_dcr(Args& args);
Value is_data_lab_compatible_with_kd_media_dcr(Args& args);
Value get_kd_media_dcr_features(Args& args);
Value get_kd_media_data_room_requirements(Args& args);
Value upgrade_kd_media_dcr_to_latest(Args& args);
Value compile_kd_media_request(Args& args);
Value decompile_kd_media_response(Args& args);
Value get_parameter_payloads(Args& args);
Value does_audience_depend_on_lookalike_audience(Args& args);
Value get_audience_dependencies(Args& args);

}  // namespace tessel::python::ops
