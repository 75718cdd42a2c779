#include "python/functions.hpp"

#include "python/operations.hpp"

#include <array>
#include <string>
#include <utility>

namespace tessel::python {
namespace {

using enum ArgKind;
using R = ResultKind;

const FunctionSpec specs[] = {
    {"compile_data_science_commit",
     {{"input", Text}, {"context", CommitContext}},
     R::CommitOutput,
     "Failed to compile: ",
     ops::compile_data_science_commit,
     "Compiles a data science commit against the state of its room. input: the\n"
     "commit's JSON definition in the room's version ({\"v5\": {\"id\", \"name\",\n"
     "\"enclaveDataRoomId\", \"historyPin\", \"kind\"}}); context: the commit_context of\n"
     "the room or of its last commit. Returns a DataScienceCommitCompileOutput:\n"
     "the length-delimited ConfigurationCommit, the definition written back and\n"
     "the context after the commit. Raises OSError \"Failed to decode input: \" +\n"
     "the JSON reader's text in its debug form, or \"Failed to compile: \" + the\n"
     "compiler's text (for example \"History pin does not refer to an existing\n"
     "history\")."},
    {"compile_data_science_data_room",
     {{"input", Text}},
     R::DataRoomOutput,
     "Failed to compile: ",
     ops::compile_data_science_data_room,
     "Compiles a data science room. input: the room's JSON definition {\"vN\": ...}\n"
     "of a built version (v4 to v16), static or interactive. Returns a\n"
     "DataScienceDataRoomCompileOutput: the length-delimited DataRoom and commits,\n"
     "the definition written back and the context after the last commit. Raises\n"
     "OSError \"Failed to decode input: \" + the JSON reader's text in its debug\n"
     "form, or \"Failed to compile: \" + the compiler's text (for example \"No node\n"
     "found for 'x'\")."},
    {"upgrade_data_science_data_room_to_latest",
     {{"input", Text}},
     R::Text,
     "Failed to decode input: ",
     ops::upgrade_data_science_data_room_to_latest,
     "Upgrades a data science room definition (JSON text) of any built version to\n"
     "the newest one, v16, each version's step in turn: commits keep their ids,\n"
     "names and order, their history pins are those of the upgraded history.\n"
     "Returns the upgraded definition as JSON text. Raises OSError \"Failed to\n"
     "decode input: \" + the JSON reader's text in its debug form, or \"Failed to\n"
     "upgrade: The room does not compile once upgraded to v16: \" + the compile's\n"
     "text."},
    {"verify_configuration_commit",
     {{"low_level", ByteSequence}, {"high_level", ByteSequence}, {"context", CommitContext}},
     R::Text,
     "Failed to verify: ",
     ops::verify_configuration_commit,
     "Verifies a compiled commit against its definition. low_level: the\n"
     "length-delimited ConfigurationCommit; high_level: its JSON definition as\n"
     "bytes; context: the PyCommitCompileContext it was compiled against. Returns\n"
     "the definition written back when it recompiles to exactly these bytes.\n"
     "Raises OSError \"Failed to verify: \" + the cause (\"Failed to decode input\n"
     "header: \" + the reader's debug text for a definition that does not read,\n"
     "\"Expected: ... but got: ...\" for a difference, ...); TypeError for a str\n"
     "where bytes are expected."},
    {"verify_data_room",
     {{"low_level_data_room", ByteSequence}, {"low_level_commits", ByteSequenceList}, {"high_level", ByteSequence}},
     R::Text,
     "Failed to verify: ",
     ops::verify_data_room,
     "Verifies a DataRoom and its commits against the definition they claim to\n"
     "come from. low_level_data_room: the length-delimited DataRoom;\n"
     "low_level_commits: its length-delimited ConfigurationCommits; high_level:\n"
     "the JSON definition as bytes. Returns the definition written back when\n"
     "recompiling it gives exactly these bytes. Raises OSError \"Failed to\n"
     "verify: \" + the cause (\"failed to decode DataRoom: ...\", \"Failed to decode\n"
     "input: \" + the reader's debug text, \"Expected: ... but got: ...\" for a\n"
     "difference, or \"encoding to encoded type failed: \" + the compile error);\n"
     "TypeError for a str where bytes are expected."},
    {"compile_data_lab_serialized",
     {{"input", Text}},
     R::Bytes,
     "Failed to compile DataLab: ",
     ops::compile_data_lab,
     "Compiles a data lab document (JSON text, {\"v0\": {...}}). Returns the\n"
     "length-delimited DataRoom (bytes). Raises OSError \"Failed to compile\n"
     "DataLab: \" + the reader's or the compiler's text."},
    {"get_data_lab_node_id",
     {{"input", DataLabNode}, {"flags", TextList}},
     R::Text,
     "",
     ops::get_data_lab_node_id,
     "Returns the id of a data lab's node. input: the DataLabNode; flags: the\n"
     "lab's feature names (MDCR_DATA_NODE_NAMES gives the names of the media\n"
     "rooms). Raises TypeError for an input that is not a DataLabNode."},
    {"create_data_lab_serialized",
     {{"input", Text}},
     R::Text,
     "Failed to create DataLab: ",
     ops::create_data_lab,
     "Creates a data lab document from a creation input {\"vN\": {...}} (compute v0\n"
     "to v15: the lab's id, name, publisher, datasets, matching id format and\n"
     "enclave specifications). Returns the document as JSON text, tagged \"v0\", the\n"
     "input's tag becoming its compute's. Raises OSError \"Failed to create\n"
     "DataLab: \" + the JSON reader's text."},
    {"get_data_lab_features_serialized",
     {{"input", Text}},
     R::TextList,
     "Failed to get features for DataLab: ",
     ops::get_data_lab_features,
     "Returns the feature names (list of str) of a data lab document (JSON text).\n"
     "Raises OSError \"Failed to get features for DataLab: \" + the reader's text."},
    {"is_data_lab_compatible_with_lookalike_media_dcr_serialized",
     {{"serialized_data_lab", Text}, {"serialized_lm_dcr", Text}},
     R::Flag,
     "Failed to perform compatibility check: ",
     ops::is_data_lab_compatible_with_lookalike_media_dcr,
     "Whether a data lab and a lookalike media DCR (both JSON texts) fit: the lab\n"
     "provides what the DCR requires and the DCR takes what the lab requires\n"
     "(datasets, matching id format and hashing). Returns a bool: an incompatible\n"
     "lab is False, no error. Raises OSError \"Failed to perform compatibility\n"
     "check: \" + the reader's text of either document."},
    {"compile_lookalike_media_data_room_serialized",
     {{"input", Text}},
     R::Bytes,
     "Failed to compile LAL DCR: ",
     ops::compile_lookalike_media_data_room,
     "Compiles a lookalike media DCR (JSON text: a legacy whole room {\"v0\"} to\n"
     "{\"v2\"}, or the {\"v3\"} wrapper of features, requirements and a versioned\n"
     "compute part). Returns the length-delimited DataRoom (bytes). Raises OSError\n"
     "\"Failed to compile LAL DCR: \" + the reader's or the compiler's text."},
    {"create_lookalike_media_data_room_serialized",
     {{"input", Text}},
     R::Text,
     "Failed to create LAL DCR: ",
     ops::create_lookalike_media_data_room,
     "Creates a lookalike media DCR from a creation input: {\"v3\": {\"vN\": {...}}}\n"
     "for compute v0 to v3, or a legacy whole room {\"v0\": ...} to {\"v2\": ...},\n"
     "which comes back as read (a DCR that this function created is no creation\n"
     "input). Returns the DCR as JSON text. Raises OSError \"Failed to create LAL\n"
     "DCR: \" + the JSON reader's text."},
    {"get_lookalike_media_data_room_features_serialized",
     {{"input", Text}},
     R::TextList,
     "Failed to get features for LMDCR: ",
     ops::get_lookalike_media_data_room_features,
     "Returns the feature names (list of str) of a lookalike media DCR (JSON\n"
     "text). Raises OSError \"Failed to get features for LMDCR: \" + the reader's\n"
     "text."},
    {"update_data_lab_enclave_specifications_serialized",
     {{"data_lab", Text}, {"driver_spec", Text}, {"python_spec", Text}, {"root_certificate_pem", Text}},
     R::Text,
     "Failed to update DataLab: ",
     ops::update_data_lab_enclave_specifications,
     "Replaces the enclave specifications and the authentication root certificate\n"
     "of a data lab. data_lab: the data lab document; driver_spec, python_spec:\n"
     "enclave specifications as JSON texts ({\"id\", \"attestationProtoBase64\",\n"
     "\"workerProtocol\"}); root_certificate_pem: the certificate. Returns the\n"
     "updated data lab as JSON text. Raises OSError \"Failed to update DataLab: \" +\n"
     "the reader's text."},
    {"get_lookalike_media_data_room_consumed_datasets_serialized",
     {{"lm_dcr_serialized", Text}},
     R::Text,
     "Failed to get consumed datasets for LMDCR: ",
     ops::get_lookalike_media_data_room_consumed_datasets,
     "Returns the datasets that a lookalike media DCR (JSON text) consumes, as\n"
     "JSON text {\"optional\": [...], \"required\": [...]}. Raises OSError \"Failed to\n"
     "get consumed datasets for LMDCR: \" + the reader's text."},
    {"get_lookalike_media_node_names_from_data_lab_data_type",
     {{"input", Text}},
     R::Text,
     "",
     ops::get_lookalike_media_node_names_from_data_lab_data_type,
     "Returns the name of the lookalike media room's node that takes a data lab\n"
     "dataset of the given type (\"SEGMENTS_DATA\" gives \"segments\"), \"Unknown\" for\n"
     "a type that no node takes. Never fails."},
    {"compile_lookalike_media_request_serialized",
     {{"input", Text}, {"user_auth_serialized", Bytes}},
     R::Bytes,
     "Failed to compile LMDCR request: ",
     ops::compile_lookalike_media_request,
     "Compiles a lookalike media request. input: the request as JSON text (one of\n"
     "its camelCase kinds, for example {\"retrieveDataRoom\": {\"dataRoomIdHex\":\n"
     "...}}); user_auth_serialized: the caller's length-delimited UserAuth (bytes;\n"
     "b\"\\x00\" is the empty one). Returns the length-delimited GcgRequest (bytes).\n"
     "Raises OSError \"Failed to compile LMDCR request: \" + the reader's, the\n"
     "compiler's or the decoder's text."},
    {"decompile_lookalike_media_response_serialized",
     {{"input", Text}, {"gcg_response_serialized", Bytes}},
     R::Text,
     "Failed to decompile LMDCR response: ",
     ops::decompile_lookalike_media_response,
     "Decodes the service's answer to a lookalike media request. input: the\n"
     "request it answers (JSON text); gcg_response_serialized: the\n"
     "length-delimited GcgResponse (bytes). Returns the answer as JSON text, keyed\n"
     "by the request's kind; a retrieved room is verified against its definition\n"
     "first. Raises OSError \"Failed to decompile LMDCR response: \" + the cause."},
    {"compile_media_insights_dcr_serialized",
     {{"input", Text}},
     R::Bytes,
     "Failed to compile Media Insights DCR: ",
     ops::compile_media_insights_dcr,
     "Compiles a media insights DCR (JSON text, {\"v0\": {\"features\", \"consumes\",\n"
     "\"compute\": {\"vN\": ...}}}). Returns the length-delimited DataRoom (bytes).\n"
     "Raises OSError \"Failed to compile Media Insights DCR: \" + the reader's or\n"
     "the compiler's text."},
    {"create_media_insights_dcr_serialized",
     {{"input", Text}},
     R::Text,
     "Failed to create Media Insights DCR: ",
     ops::create_media_insights_dcr,
     "Creates a media insights DCR from a creation input {\"vN\": {...}} (compute v0\n"
     "to v5: participants, feature switches, enclave specifications and matching\n"
     "id format). Returns the DCR as JSON text. Raises OSError \"Failed to create\n"
     "Media Insights DCR: \" + the JSON reader's text."},
    {"is_data_lab_compatible_with_media_insights_dcr_serialized",
     {{"serialized_data_lab", Text}, {"serialized_mi_dcr", Text}},
     R::Flag,
     "Failed to perform compatibility check: ",
     ops::is_data_lab_compatible_with_media_insights_dcr,
     "Whether a data lab (JSON text) provides what a media insights DCR (JSON\n"
     "text) requires: its datasets and its matching id format. Returns a bool: an\n"
     "incompatible lab is False, no error. Raises OSError \"Failed to perform\n"
     "compatibility check: \" + the reader's text of either document."},
    {"get_media_insights_dcr_features_serialized",
     {{"input", Text}},
     R::TextList,
     "Failed to get features for MIDCR: ",
     ops::get_media_insights_dcr_features,
     "Returns the feature names (list of str) of a media insights DCR (JSON text).\n"
     "Raises OSError \"Failed to get features for MIDCR: \" + the reader's text."},
    {"compile_media_insights_request_serialized",
     {{"input", Text}, {"user_auth_serialized", Bytes}},
     R::Bytes,
     "Failed to compile MIDCR request: ",
     ops::compile_media_insights_request,
     "Compiles a media insights request. input: the request as JSON text (one of\n"
     "its camelCase kinds, for example {\"retrieveDataRoom\": {\"dataRoomIdHex\":\n"
     "...}}); user_auth_serialized: the caller's length-delimited UserAuth (bytes;\n"
     "b\"\\x00\" is the empty one). Returns the length-delimited GcgRequest (bytes).\n"
     "Raises OSError \"Failed to compile MIDCR request: \" + the reader's, the\n"
     "compiler's or the decoder's text."},
    {"decompile_media_insights_response_serialized",
     {{"input", Text}, {"gcg_response_serialized", Bytes}},
     R::Text,
     "Failed to decompile MIDCR response: ",
     ops::decompile_media_insights_response,
     "Decodes the service's answer to a media insights request. input: the request\n"
     "it answers (JSON text); gcg_response_serialized: the length-delimited\n"
     "GcgResponse (bytes). Returns the answer as JSON text, keyed by the request's\n"
     "kind; a retrieved room is verified against its definition first. Raises\n"
     "OSError \"Failed to decompile MIDCR response: \" + the cause."},
    {"upgrade_media_insights_dcr_to_latest",
     {{"input", Text}},
     R::Text,
     "Failed to decode input: ",
     ops::upgrade_media_insights_dcr_to_latest,
     "Upgrades a media insights DCR (JSON text) to compute v5, one version at a\n"
     "time, its features and requirements kept (a v0 or v1 DCR with\n"
     "ENABLE_DATA_PARTNER gets dataPartnerEmails: []). Returns the DCR as JSON\n"
     "text. Raises OSError \"Failed to decode input: \" + the JSON reader's text in\n"
     "its debug form, or \"Failed to upgrade Media Insights DCR: \" + the step's\n"
     "text."},
    {"get_media_insights_data_room_requirements_serialized",
     {{"input", Text}},
     R::Text,
     "Failed to get requirements for MIDCR: ",
     ops::get_media_insights_data_room_requirements,
     "Returns what a media insights DCR (JSON text) consumes, as JSON text\n"
     "{\"optional\": [...], \"required\": {...}}. Raises OSError \"Failed to get\n"
     "requirements for MIDCR: \" + the reader's text."},
    {"compile_kd_media_dcr_serialized",
     {{"input", Text}},
     R::Bytes,
     "Failed to compile Kandrel DCR: ",
     ops::compile_kd_media_dcr,
     "Compiles a KD media DCR (JSON text, {\"v0\": {\"features\", \"consumes\",\n"
     "\"compute\": {\"vN\": ...}}}). Returns the length-delimited DataRoom (bytes).\n"
     "Raises OSError \"Failed to compile Kandrel DCR: \" + the reader's or the\n"
     "compiler's text."},
    {"create_kd_media_dcr_serialized",
     {{"input", Text}},
     R::Text,
     "Failed to create Kandrel DCR: ",
     ops::create_kd_media_dcr,
     "Creates a KD media DCR from a creation input {\"v0\": ...} to {\"v7\": ...}\n"
     "(participants, feature switches, enclave specifications and matching id\n"
     "format). Returns the DCR as JSON text. Raises OSError \"Failed to create\n"
     "Kandrel DCR: \" + the JSON reader's text."},
    {"is_data_lab_compatible_with_kd_media_dcr_serialized",
     {{"serialized_data_lab", Text}, {"serialized_kd_media_dcr", Text}},
     R::Flag,
     "Failed to perform compatibility check: ",
     ops::is_data_lab_compatible_with_kd_media_dcr,
     "Whether a data lab (JSON text) provides what a KD media DCR (JSON text)\n"
     "requires: its datasets and its matching id format. Returns a bool: an\n"
     "incompatible lab is False, no error. Raises OSError \"Failed to perform\n"
     "compatibility check: \" + the reader's text of either document."},
    {"get_kd_media_dcr_features_serialized",
     {{"input", Text}},
     R::TextList,
     "Failed to get features for Kandrel DCR: ",
     ops::get_kd_media_dcr_features,
     "Returns the feature names (list of str) of a KD media DCR (JSON text).\n"
     "Raises OSError \"Failed to get features for Kandrel DCR: \" + the reader's\n"
     "text."},
    {"compile_kd_media_request_serialized",
     {{"input", Text}, {"user_auth_serialized", Bytes}},
     R::Bytes,
     "Failed to compile Kandrel request: ",
     ops::compile_kd_media_request,
     "Compiles a KD media request (audience requests carry the parameter\n"
     "payloads). input: the request as JSON text (one of its camelCase kinds);\n"
     "user_auth_serialized: the caller's length-delimited UserAuth (bytes; b\"\\x00\"\n"
     "is the empty one). Returns the length-delimited GcgRequest (bytes). Raises\n"
     "OSError \"Failed to compile Kandrel request: \" + the reader's, the compiler's\n"
     "or the decoder's text."},
    {"decompile_kd_media_response_serialized",
     {{"input", Text}, {"gcg_response_serialized", Bytes}},
     R::Text,
     "Failed to decompile Kandrel response: ",
     ops::decompile_kd_media_response,
     "Decodes the service's answer to a KD media request. input: the request it\n"
     "answers (JSON text); gcg_response_serialized: the length-delimited\n"
     "GcgResponse (bytes). Returns the answer as JSON text, keyed by the request's\n"
     "kind; a retrieved room is verified against its definition first. Raises\n"
     "OSError \"Failed to decompile Kandrel response: \" + the cause."},
    {"upgrade_kd_media_dcr_to_latest",
     {{"input", Text}},
     R::Text,
     "Failed to decode input: ",
     ops::upgrade_kd_media_dcr_to_latest,
     "Upgrades a KD media DCR (JSON text) to compute v7, one version at a time,\n"
     "its features and requirements kept. Returns the DCR as JSON text. Raises\n"
     "OSError \"Failed to decode input: \" + the JSON reader's text in its debug\n"
     "form, or \"Failed to upgrade Kandrel DCR: \" + the step's text."},
    {"get_kd_media_data_room_requirements_serialized",
     {{"input", Text}},
     R::Text,
     "Failed to get requirements for Kandrel DCR: ",
     ops::get_kd_media_data_room_requirements,
     "Returns what a KD media DCR (JSON text) consumes, as JSON text {\"optional\":\n"
     "[...], \"required\": {...}}. Raises OSError \"Failed to get requirements for\n"
     "Kandrel DCR: \" + the reader's text."},
    {"get_parameter_payloads",
     {{"target_ref", Text}, {"audiences", TextList}},
     R::Text,
     "Failed to get parameter payloads: ",
     ops::get_parameter_payloads,
     "Returns the parameter payloads of the computations that make an audience, as\n"
     "JSON text {\"generate\": ..., \"lal\": ...}. target_ref: the audience's id;\n"
     "audiences: the audiences as JSON texts ({\"kind\": \"advertiser\" | \"lookalike\"\n"
     "| \"rulebased\", \"id\", ...}). Raises OSError \"Failed to get parameter\n"
     "payloads: \" + the cause (for example \"Audience with id 'x' not found\"), or\n"
     "\"Failed to convert audience\" alone for an audience that does not read."},
    {"does_audience_depend_on_lookalike_audience",
     {{"target_ref", Text}, {"audiences", TextList}},
     R::Flag,
     "Failed to determine if audience depends on lookalike audience for Kandrel DCR: ",
     ops::does_audience_depend_on_lookalike_audience,
     "Whether an audience depends on a lookalike audience. target_ref: the\n"
     "audience's id; audiences: the audiences as JSON texts. Returns a bool.\n"
     "Raises OSError \"Failed to determine if audience depends on lookalike\n"
     "audience for Kandrel DCR: \" + the cause, or \"Failed to convert audience\"\n"
     "alone for an audience that does not read."},
    {"get_audience_dependencies",
     {{"target_ref", Text}, {"audiences", TextList}},
     R::TextList,
     "Failed to get audience dependencies: ",
     ops::get_audience_dependencies,
     "Returns the ids (list of str) that an audience depends on, nearest first.\n"
     "target_ref: the audience's id; audiences: the audiences as JSON texts.\n"
     "Raises OSError \"Failed to get audience dependencies: \" + the cause, or\n"
     "\"Failed to convert audience\" alone for an audience that does not read."},
};

constexpr std::size_t function_count = std::size(specs);
static_assert(function_count == 37);

template <std::size_t I>
PyObject* trampoline(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return call_function(specs[I], args, nargs, kwnames);
}

// The docs live as long as the method records that point at them.
std::array<std::string, function_count> docs;

template <std::size_t... I>
std::array<PyMethodDef, function_count> make_method_defs(std::index_sequence<I...>) {
  ((docs[I] = signature_doc(specs[I])), ...);
  return {PyMethodDef{specs[I].name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(trampoline<I>)),
                      METH_FASTCALL | METH_KEYWORDS, docs[I].c_str()}...};
}

}  // namespace

std::span<const FunctionSpec> function_specs() { return specs; }

std::span<PyMethodDef> method_defs() {
  static std::array<PyMethodDef, function_count> defs = make_method_defs(std::make_index_sequence<function_count>{});
  return defs;
}

}  // namespace tessel::python
