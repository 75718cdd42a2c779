#include "python/functions.hpp"

#include "python/operations.hpp"

#include <array>
#include <string>
#include <utility>

namespace tessel::python {
namespace {

using enum ArgKind;
using R = ResultKind;

// Parameter order is a contract with the operation, which fetches arguments by index:
// compile_kd_media_request lists input and then user_auth_serialized, and its operation reads
// args.text(0) and args.bytes(1). Reordering parameters here means changing the indices there; two
// parameters of the same kind would otherwise trade places with no mismatch in kind to show it. A
// bare Text or Bytes is a parameter kind, while R::Text and R::Bytes are result kinds. Row order
// is also the order in which the module adds its functions, since run_module_body walks the
// records from first to last.
const FunctionSpec specs[] = {
    {"compile_data_science_commit",
     {{"input", Text}, {"context", CommitContext}},
     R::CommitOutput,
     "Failed to compile: ",
     ops::compile_data_science_commit},
    {"compile_data_science_data_room",
     {{"input", Text}},
     R::DataRoomOutput,
     "Failed to compile: ",
     ops::compile_data_science_data_room},
    {"upgrade_data_science_data_room_to_latest",
     {{"input", Text}},
     R::Text,
     "Failed to decode input: ",
     ops::upgrade_data_science_data_room_to_latest},
    {"verify_configuration_commit",
     {{"low_level", ByteSequence}, {"high_level", ByteSequence}, {"context", CommitContext}},
     R::Text,
     "Failed to verify: ",
     ops::verify_configuration_commit},
    {"verify_data_room",
     {{"low_level_data_room", ByteSequence}, {"low_level_commits", ByteSequenceList}, {"high_level", ByteSequence}},
     R::Text,
     "Failed to verify: ",
     ops::verify_data_room},
    {"compile_data_lab_serialized", {{"input", Text}}, R::Bytes, "Failed to compile DataLab: ", ops::compile_data_lab},
    {"get_data_lab_node_id", {{"input", DataLabNode}, {"flags", TextList}}, R::Text, "", ops::get_data_lab_node_id},
    {"create_data_lab_serialized", {{"input", Text}}, R::Text, "Failed to create DataLab: ", ops::create_data_lab},
    {"get_data_lab_features_serialized",
     {{"input", Text}},
     R::TextList,
     "Failed to get features for DataLab: ",
     ops::get_data_lab_features},
    {"is_data_lab_compatible_with_lookalike_media_dcr_serialized",
     {{"serialized_data_lab", Text}, {"serialized_lm_dcr", Text}},
     R::Flag,
     "Failed to perform compatibility check: ",
     ops::is_data_lab_compatible_with_lookalike_media_dcr},
    {"compile_lookalike_media_data_room_serialized",
     {{"input", Text}},
     R::Bytes,
     "Failed to compile LAL DCR: ",
     ops::compile_lookalike_media_data_room},
    {"create_lookalike_media_data_room_serialized",
     {{"input", Text}},
     R::Text,
     "Failed to create LAL DCR: ",
     ops::create_lookalike_media_data_room},
    {"get_lookalike_media_data_room_features_serialized",
     {{"input", Text}},
     R::TextList,
     "Failed to get features for LMDCR: ",
     ops::get_lookalike_media_data_room_features},
    {"update_data_lab_enclave_specifications_serialized",
     {{"data_lab", Text}, {"driver_spec", Text}, {"python_spec", Text}, {"root_certificate_pem", Text}},
     R::Text,
     "Failed to update DataLab: ",
     ops::update_data_lab_enclave_specifications},
    {"get_lookalike_media_data_room_consumed_datasets_serialized",
     {{"lm_dcr_serialized", Text}},
     R::Text,
     "Failed to get consumed datasets for LMDCR: ",
     ops::get_lookalike_media_data_room_consumed_datasets},
    {"get_lookalike_media_node_names_from_data_lab_data_type",
     {{"input", Text}},
     R::Text,
     "",
     ops::get_lookalike_media_node_names_from_data_lab_data_type},
    {"compile_lookalike_media_request_serialized",
     {{"input", Text}, {"user_auth_serialized", Bytes}},
     R::Bytes,
     "Failed to compile LMDCR request: ",
     ops::compile_lookalike_media_request},
    {"decompile_lookalike_media_response_serialized",
     {{"input", Text}, {"gcg_response_serialized", Bytes}},
     R::Text,
     "Failed to decompile LMDCR response: ",
     ops::decompile_lookalike_media_response},
    {"compile_media_insights_dcr_serialized",
     {{"input", Text}},
     R::Bytes,
     "Failed to compile Media Insights DCR: ",
     ops::compile_media_insights_dcr},
    {"create_media_insights_dcr_serialized",
     {{"input", Text}},
     R::Text,
     "Failed to create Media Insights DCR: ",
     ops::create_media_insights_dcr},
    {"is_data_lab_compatible_with_media_insights_dcr_serialized",
     {{"serialized_data_lab", Text}, {"serialized_mi_dcr", Text}},
     R::Flag,
     "Failed to perform compatibility check: ",
     ops::is_data_lab_compatible_with_media_insights_dcr},
    {"get_media_insights_dcr_features_serialized",
     {{"input", Text}},
     R::TextList,
     "Failed to get features for MIDCR: ",
     ops::get_media_insights_dcr_features},
    {"compile_media_insights_request_serialized",
     {{"input", Text}, {"user_auth_serialized", Bytes}},
     R::Bytes,
     "Failed to compile MIDCR request: ",
     ops::compile_media_insights_request},
    {"decompile_media_insights_response_serialized",
     {{"input", Text}, {"gcg_response_serialized", Bytes}},
     R::Text,
     "Failed to decompile MIDCR response: ",
     ops::decompile_media_insights_response},
    {"upgrade_media_insights_dcr_to_latest",
     {{"input", Text}},
     R::Text,
     "Failed to decode input: ",
     ops::upgrade_media_insights_dcr_to_latest},
    {"get_media_insights_data_room_requirements_serialized",
     {{"input", Text}},
     R::Text,
     "Failed to get requirements for MIDCR: ",
     ops::get_media_insights_data_room_requirements},
    {"compile_kd_media_dcr_serialized",
     {{"input", Text}},
     R::Bytes,
     "Failed to compile Kandrel DCR: ",
     ops::compile_kd_media_dcr},
    {"create_kd_media_dcr_serialized",
     {{"input", Text}},
     R::Text,
     "Failed to create Kandrel DCR: ",
     ops::create_kd_media_dcr},
    {"is_data_lab_compatible_with_kd_media_dcr_serialized",
     {{"serialized_data_lab", Text}, {"serialized_kd_media_dcr", Text}},
     R::Flag,
     "Failed to perform compatibility check: ",
     ops::is_data_lab_compatible_with_kd_media_dcr},
    {"get_kd_media_dcr_features_serialized",
     {{"input", Text}},
     R::TextList,
     "Failed to get features for Kandrel DCR: ",
     ops::get_kd_media_dcr_features},
    {"compile_kd_media_request_serialized",
     {{"input", Text}, {"user_auth_serialized", Bytes}},
     R::Bytes,
     "Failed to compile Kandrel request: ",
     ops::compile_kd_media_request},
    {"decompile_kd_media_response_serialized",
     {{"input", Text}, {"gcg_response_serialized", Bytes}},
     R::Text,
     "Failed to decompile Kandrel response: ",
     ops::decompile_kd_media_response},
    {"upgrade_kd_media_dcr_to_latest",
     {{"input", Text}},
     R::Text,
     "Failed to decode input: ",
     ops::upgrade_kd_media_dcr_to_latest},
    {"get_kd_media_data_room_requirements_serialized",
     {{"input", Text}},
     R::Text,
     "Failed to get requirements for Kandrel DCR: ",
     ops::get_kd_media_data_room_requirements},
    {"get_parameter_payloads",
     {{"target_ref", Text}, {"audiences", TextList}},
     R::Text,
     "Failed to get parameter payloads: ",
     ops::get_parameter_payloads},
    {"does_audience_depend_on_lookalike_audience",
     {{"target_ref", Text}, {"audiences", TextList}},
     R::Flag,
     "Failed to determine if audience depends on lookalike audience for Kandrel DCR: ",
     ops::does_audience_depend_on_lookalike_audience},
    {"get_audience_dependencies",
     {{"target_ref", Text}, {"audiences", TextList}},
     R::TextList,
     "Failed to get audience dependencies: ",
     ops::get_audience_dependencies},
};

// Taken from the table itself, so the docs and the method records have exactly one slot per row.
constexpr std::size_t function_count = std::size(specs);
// Adding or removing a row stops the build here until the number is changed as well; the header's
// comment on function_specs states the same count and has to follow.
static_assert(function_count == 37);

template <std::size_t I>
PyObject* trampoline(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return call_function(specs[I], args, nargs, kwnames);
}

// Signature docs live as long as the method records that point at them.
std::array<std::string, function_count> docs;

// Fills docs completely before any record is made, because each record stores a c_str() pointer.
// Assigning to a docs entry afterwards could free or overwrite the text that its record points at.
// The result has no null sentinel at its end, so it must be walked by its size and cannot serve as
// the method table of a PyModuleDef.
template <std::size_t... I>
std::array<PyMethodDef, function_count> make_method_defs(std::index_sequence<I...>) {
  ((docs[I] = signature_doc(specs[I])), ...);
  // PyMethodDef has room for one function pointer type only, so the four-parameter trampoline is
  // cast to PyCFunction; the step through void (*)() keeps compilers from warning about mismatched
  // function types. The two flags tell CPython the true signature and must match the trampoline's
  // parameters, or it would be called with the wrong arguments.
  return {PyMethodDef{specs[I].name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(trampoline<I>)),
                      METH_FASTCALL | METH_KEYWORDS, docs[I].c_str()}...};
}

}  // namespace

// The span views the static table, so it stays valid for the rest of the process and copies
// nothing.
std::span<const FunctionSpec> function_specs() { return specs; }

// The elements are mutable because PyCFunction_NewEx takes a non-const PyMethodDef pointer. The
// function objects keep that pointer, so the records must outlive them.
std::span<PyMethodDef> method_defs() {
  // A local static is initialised once, even under concurrent first calls; later calls return the
  // same records, and docs is not written again.
  static std::array<PyMethodDef, function_count> defs = make_method_defs(std::make_index_sequence<function_count>{});
  return defs;
}

}  // namespace tessel::python
