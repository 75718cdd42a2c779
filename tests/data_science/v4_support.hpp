/*
 * Builds the JSON text of nodes, configurations and participants by formatting, and turns compiled
 * elements back into short lines that a test can compare. A test makes a node text, read_node
 * parses it, compile_node<V> adds its elements to the caller's list, and describe,
 * describe_container or static_file reads them from there. The builders paste their arguments
 * unescaped, so an argument must already be valid JSON where a value is expected. room_protocols
 * and room_specifications list the same four ids with the same protocols and must be changed
 * together.
 */
#pragma once

// Fixtures of the v4 and v5 compiler tests: nodes written as JSON, the room they are compiled
// in, and one-line summaries of compiled elements and worker configurations.

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tessel/data_science/documents/compiled_documents.hpp"
#include "tessel/data_science/engine/family_traits.hpp"
#include "tessel/data_science/history/compile_context.hpp"
#include "tessel/data_science/nodes/node.hpp"
#include "tessel/json/json.hpp"
#include "tessel/messages/configuration_element.hpp"
#include "tessel/messages/container_worker_configuration.hpp"
#include "tessel/messages/static_content_configuration.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/proto/debug_text.hpp"

namespace ds_test {

namespace ds = tessel::data_science;
namespace msg = tessel::messages;

using Elements = std::vector<msg::ConfigurationElement>;

inline ds::NodeV2 read_node(std::string_view json) { return tessel::json::read<ds::NodeV2>(json); }

// The node compiler of document version V with the switches of a commit's node.
template <int V>
void compile_node(const ds::NodeV2& node, Elements& elements, const ds::EnclaveSpecificationMap& protocols,
                  const ds::NodeMap<2>& nodes) {
  // The scope carries the table row of version V, the output list, the worker protocols by
  // specification id and the other nodes. The family comes from node_family(V), so versions that
  // share a family run the same function and can differ only through this scope.
  ds::FamilyTraits<ds::node_family(V)>::compile_node(
      node, ds::version_node_scope(ds::own_row<V>(), elements, protocols, nodes, {}));
}

// The enclave specifications of the fixture room, each with its own worker protocol.
inline const ds::EnclaveSpecificationMap room_protocols{{"static", 1}, {"py", 2}, {"sql", 3}, {"worker", 4}};

// Nodes as the document writes them. Ids are lower case, names upper case.
inline std::string raw_leaf(std::string_view id, bool required = false) {
  // In the format text a doubled brace is a literal one and a single pair is a slot. raw_leaf("r")
  // gives id r, name r_name and isRequired false, as fmt writes a bool the way JSON spells it.
  return fmt::format(R"({{"id":"{}","name":"{}","kind":{{"leaf":{{"isRequired":{},"kind":{{"raw":{{}}}}}}}}}})", id,
                     fmt::format("{}_name", id), required);
}

inline std::string table_leaf(std::string_view id, std::string_view python = "py", std::string_view columns = "[]") {
  // The leaf is always required and its static content specification is fixed; the python
  // specification varies, so a caller can name one the room lacks. The columns are JSON text and
  // go in without quotes.
  return fmt::format(
      R"({{"id":"{}","name":"{}_name","kind":{{"leaf":{{"isRequired":true,"kind":{{"table":{{"columns":{},"validationNode":{{"staticContentSpecificationId":"static","pythonSpecificationId":"{}","validation":{{}}}}}}}}}}}}}})",
      id, id, columns, python);
}

inline std::string computation(std::string_view id, std::string_view kind, std::string_view payload) {
  return fmt::format(R"({{"id":"{}","name":"{}_name","kind":{{"computation":{{"kind":{{"{}":{}}}}}}}}})", id, id, kind,
                     payload);
}

// A table mapping list: "t:x,u:y" gives tables t and u read from nodes x and y.
inline std::string mappings(std::string_view pairs) {
  std::vector<std::string> entries;
  std::string_view rest = pairs;
  while (!rest.empty()) {
    const std::string_view entry = rest.substr(0, rest.find(','));
    // Drops the entry and its comma; the minimum keeps the length within the rest when no comma
    // follows. With "t:x,u:y" the first pass drops 4 of 7 characters and leaves "u:y", the second
    // drops min(3, 4) = 3 and ends the loop. An empty argument gives [].
    rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
    // An entry without a colon stands for both parts: colon is npos, colon + 1 wraps to 0, and so
    // "t" gives table t read from node t.
    const std::size_t colon = entry.find(':');
    entries.push_back(
        fmt::format(R"({{"tableName":"{}","nodeId":"{}"}})", entry.substr(0, colon), entry.substr(colon + 1)));
  }
  return fmt::format("[{}]", fmt::join(entries, ","));
}

inline std::string sql_node(std::string_view id, std::string_view tables, std::string_view spec = "sql",
                            std::string_view privacy = "null") {
  return computation(
      id, "sql",
      fmt::format(R"({{"specificationId":"{}","statement":"SELECT 1","privacyFilter":{},"dependencies":{}}})", spec,
                  privacy, mappings(tables)));
}

inline std::string sqlite_node(std::string_view id, std::string_view tables, std::string_view static_spec = "static",
                               std::string_view worker = "worker") {
  return computation(
      id, "sqlite",
      fmt::format(
          R"({{"staticContentSpecificationId":"{}","sqliteSpecificationId":"{}","statement":"SELECT 2","dependencies":{},"enableLogsOnError":true,"enableLogsOnSuccess":false}})",
          static_spec, worker, mappings(tables)));
}

inline std::string scripting_node(std::string_view id, std::string_view language, std::string_view dependencies,
                                  std::string_view additional = "[]", std::string_view static_spec = "static",
                                  std::string_view worker = "worker", std::string_view extra = "") {
  // Additional scripts and dependencies are JSON lists here, not the short form that mappings
  // takes. extra goes straight after the last field, so a non-empty one must begin with its own
  // comma, as in ,"key":1.
  return computation(
      id, "scripting",
      fmt::format(
          R"({{"staticContentSpecificationId":"{}","scriptingSpecificationId":"{}","scriptingLanguage":"{}","output":"/out","mainScript":{{"name":"main","content":"program"}},"additionalScripts":{},"dependencies":{},"enableLogsOnError":false,"enableLogsOnSuccess":true{}}})",
          static_spec, worker, language, additional, dependencies, extra));
}

inline std::string synthetic_node(std::string_view id, std::string_view dependency, std::string_view columns = "[]",
                                  std::string_view static_spec = "static", std::string_view worker = "worker") {
  return computation(
      id, "syntheticData",
      fmt::format(
          R"({{"staticContentSpecificationId":"{}","synthSpecificationId":"{}","columns":{},"dependency":"{}","outputOriginalDataStatistics":true,"epsilon":0.5,"enableLogsOnError":true,"enableLogsOnSuccess":true}})",
          static_spec, worker, columns, dependency));
}

inline std::string s3_sink_node(std::string_view id, std::string_view credentials, std::string_view upload,
                                std::string_view region = "eu-west-1", std::string_view provider = "Aws",
                                std::string_view spec = "worker") {
  return computation(
      id, "s3Sink",
      fmt::format(
          R"({{"specificationId":"{}","endpoint":"https://store","region":"{}","credentialsDependencyId":"{}","uploadDependencyId":"{}","s3Provider":"{}"}})",
          spec, region, credentials, upload, provider));
}

// The value is pasted between the quotes of a JSON string, so its own quotes carry a backslash.
// Its single braces need no doubling, because it is an argument of the formatting and not the
// format text.
inline constexpr std::string_view match_query = R"({\"query\":{\"==\":[{\"var\":\"a.x\"},{\"var\":\"b.y\"}]}})";

inline std::string match_node(std::string_view id, std::string_view dependencies, std::string_view config = match_query,
                              std::string_view static_spec = "static", std::string_view worker = "worker") {
  // dependencies is a JSON list of node ids, while config is the inside of a JSON string, so the
  // caller must escape quotes in it. A plain text such as not json still makes a readable node.
  return computation(
      id, "match",
      fmt::format(
          R"({{"staticContentSpecificationId":"{}","specificationId":"{}","output":"/out","dependencies":{},"config":"{}","enableLogsOnError":true,"enableLogsOnSuccess":false}})",
          static_spec, worker, dependencies, config));
}

inline std::string post_node(std::string_view id) {
  return computation(id, "post", R"({"specificationId":"worker","dependency":"t","useMockBackend":false})");
}

inline ds::NodeMap<2> nodes_of(std::initializer_list<std::string> jsons) {
  ds::NodeMap<2> nodes;
  for (const std::string& json : jsons) {
    ds::NodeV2 node = read_node(json);
    // The id is copied before the next line moves the node it lives in. When two texts have the
    // same id, the later one replaces the earlier.
    std::string id = node.id;
    nodes.insert_or_assign(std::move(id), std::move(node));
  }
  return nodes;
}

// Every node kind, as the nodes of the fixture room.
inline const ds::NodeMap<2> room_nodes =
    nodes_of({raw_leaf("r"), table_leaf("t"), table_leaf("u"), sql_node("s", "t:t"), sqlite_node("l", ""),
              scripting_node("p", "python", "[]"), synthetic_node("y", "r"), s3_sink_node("k", "r", "s"),
              match_node("m", R"(["t","u"])"), post_node("o")});

inline const msg::ComputeNode& compute_node(const msg::ConfigurationElement& element) {
  // std::get throws std::bad_variant_access for an element of another kind, such as one with user
  // permissions, so a wrong element fails the test instead of giving a false match.
  return std::get<msg::ComputeNode>(element.element);
}

inline const msg::ComputeNodeBranch& branch(const msg::ConfigurationElement& element) {
  return std::get<msg::ComputeNodeBranch>(compute_node(element).node);
}

// "id 'name' leaf required" or "id 'name' Zip worker/4 <- dependency dependency".
inline std::string describe(const msg::ConfigurationElement& element) {
  const msg::ComputeNode& node = compute_node(element);
  if (const auto* leaf = std::get_if<msg::ComputeNodeLeaf>(&node.node)) {
    return fmt::format("{} '{}' leaf {}", element.id, node.node_name, leaf->is_required ? "required" : "optional");
  }
  const msg::ComputeNodeBranch& b = std::get<msg::ComputeNodeBranch>(node.node);
  // The number after the slash is the worker protocol, or - where none is set. A branch q on
  // specification sql with protocol 3, not zipped, that reads x and y gives "q 'q_name' Raw sql/3
  // <- x y".
  std::string text =
      fmt::format("{} '{}' {} {}/{}", element.id, node.node_name,
                  b.output_format == msg::ComputeNodeOutputFormat::Zip ? "Zip" : "Raw", b.attestation_specification_id,
                  b.protocol ? std::to_string(b.protocol->version) : "-");
  // The mark is written for branches alone, as a leaf has returned above; a rate limit on a leaf
  // would not show in its line.
  if (node.rate_limiting) text += " rate-limited";
  if (!b.dependencies.empty()) text += fmt::format(" <- {}", fmt::join(b.dependencies, " "));
  return text;
}

inline std::vector<std::string> describe_all(const Elements& elements, std::size_t from = 0) {
  std::vector<std::string> lines;
  for (std::size_t i = from; i < elements.size(); ++i) lines.push_back(describe(elements[i]));
  return lines;
}

inline std::vector<std::string> ids_of(const Elements& elements) {
  std::vector<std::string> ids;
  for (const auto& element : elements) ids.push_back(element.id);
  return ids;
}

inline const msg::ConfigurationElement& element_with_id(const Elements& elements, std::string_view id) {
  // Takes the first match and returns a reference into the list, so the list must outlive the
  // result. A missing id throws with the id in the message, which ends the test there.
  for (const auto& element : elements) {
    if (element.id == id) return element;
  }
  throw std::invalid_argument(fmt::format("no element {}", id));
}

// The worker configuration of a branch element, decoded as `M`.
template <class M>
M config_of(const msg::ConfigurationElement& element) {
  // The bytes start with their own length. M must be the message they were encoded from: the
  // caller picks it, and the element gives no type to check it by.
  return tessel::proto::decode_length_delimited<M>(branch(element).config);
}

// The file of a static content element.
inline std::string static_file(const msg::ConfigurationElement& element) {
  // The decoded message is local to this function, so the content is returned by value. A
  // configuration that holds another alternative throws.
  const auto config = config_of<msg::StaticContentConfiguration>(element);
  return std::get<msg::StaticContent>(config.configuration).content;
}

// "command words | path<-element ... | /output logs:error,success memory:N ratio:R".
inline std::string describe_container(const msg::ConfigurationElement& element) {
  // The decoded message is a temporary that ends with this statement, so the container goes into
  // an object of its own and not a reference. The element must be one of a container worker, with
  // the container set.
  const msg::ContainerConfiguration container = *config_of<msg::ContainerWorkerConfiguration>(element).container;
  std::vector<std::string> mounts;
  for (const auto& mount : container.mounts) mounts.push_back(mount.path + "<-" + mount.dependency);
  std::vector<std::string> logs;
  if (container.include_logs_on_error) logs.emplace_back("error");
  if (container.include_logs_on_success) logs.emplace_back("success");
  std::string text = fmt::format("{} | {} | {} logs:{}", fmt::join(container.command, " "), fmt::join(mounts, " "),
                                 container.output_path, fmt::join(logs, ","));
  // Tests presence and not value: a size set to 0 still prints memory:0, while an unset one prints
  // nothing.
  if (container.minimum_container_memory_size)
    text += fmt::format(" memory:{}", *container.minimum_container_memory_size);
  if (container.extra_chunk_cache_size_to_available_memory_ratio) {
    text += fmt::format(" ratio:{}", *container.extra_chunk_cache_size_to_available_memory_ratio);
  }
  if (container.extra_settings) text += " extra";
  return text;
}

// The enclave specifications of the fixture room as a configuration lists them.
inline const std::string room_specifications = R"([{"id":"static","attestationProtoBase64":"AA==","workerProtocol":1},)"
                                               R"({"id":"py","attestationProtoBase64":"AA==","workerProtocol":2},)"
                                               R"({"id":"sql","attestationProtoBase64":"AA==","workerProtocol":3},)"
                                               R"({"id":"worker","attestationProtoBase64":"AA==","workerProtocol":4}])";

// A v4 or v5 configuration: every key with a plain value (switches false, the fixture
// specifications, no nodes or participants), `overrides` replacing values by key.
inline std::string configuration_json(int version,
                                      std::initializer_list<std::pair<std::string_view, std::string>> overrides = {}) {
  // The values are JSON text, so strings carry their own quotes. The keys keep this order in the
  // result, and an override changes its value in place.
  std::vector<std::pair<std::string_view, std::string>> keys = {
      {"id", R"("room")"},
      {"title", R"("Room")"},
      {"description", R"("About")"},
      {"participants", "[]"},
      {"nodes", "[]"},
      {"enableDevelopment", "false"},
      {"enclaveRootCertificatePem", R"("PEM")"},
      {"enclaveSpecifications", room_specifications},
      {"dcrSecretIdBase64", "null"},
      {"enableServersideWasmValidation", "false"},
      {"enableTestDatasets", "false"},
      {"enablePostWorker", "false"},
      {"enableSqliteWorker", "false"},
      {"enableSafePythonWorkerStacktrace", "false"},
  };
  // The key is added only from version 5 on, so an override of it for version 4 is refused below
  // as an unknown key.
  if (version >= 5) keys.emplace_back("enableAllowEmptyFilesInValidation", "false");
  for (const auto& [key, value] : overrides) {
    // An unknown key throws instead of being added, so a misspelt override cannot pass unnoticed.
    // For a key given twice the later value stays.
    const auto found = std::ranges::find(keys, key, &std::pair<std::string_view, std::string>::first);
    if (found == keys.end()) throw std::invalid_argument(std::string(key));
    found->second = value;
  }
  std::vector<std::string> entries;
  for (const auto& [key, value] : keys) entries.push_back(fmt::format("\"{}\":{}", key, value));
  return fmt::format("{{{}}}", fmt::join(entries, ","));
}

inline std::string json_list(std::initializer_list<std::string> items) {
  return fmt::format("[{}]", fmt::join(items, ","));
}

// Participants as "user:role node, role node": "a:dataOwner t,analyst s,manager".
inline std::string participant(std::string_view user, std::initializer_list<std::string_view> roles) {
  std::vector<std::string> permissions;
  for (const std::string_view role : roles) {
    // A role without a space, such as manager, has no node and gives {"manager":{}}. In "dataOwner
    // t" the space is at 9, so the first 9 characters are the key and the text from 10 on is the
    // node id.
    const std::size_t space = role.find(' ');
    if (space == std::string_view::npos) {
      permissions.push_back(fmt::format(R"({{"{}":{{}}}})", role));
    } else {
      permissions.push_back(
          fmt::format(R"({{"{}":{{"nodeId":"{}"}}}})", role.substr(0, space), role.substr(space + 1)));
    }
  }
  return fmt::format(R"({{"user":"{}","permissions":[{}]}})", user, fmt::join(permissions, ","));
}

// A permission as a short text: "Execute(t)", "LeafCrud(t_leaf)", "DryRun".
inline std::string permission_text(const msg::Permission& permission) {
  // The kinds that name a node print its id. A new kind with fields of its own needs a branch too,
  // or two permissions that differ only in those fields read the same.
  return std::visit(
      []<class P>(const P& kind) -> std::string {
        if constexpr (std::is_same_v<P, msg::ExecuteComputePermission>) {
          return "Execute(" + kind.compute_node_id + ")";
        } else if constexpr (std::is_same_v<P, msg::RetrieveComputeResultPermission>) {
          return "Result(" + kind.compute_node_id + ")";
        } else if constexpr (std::is_same_v<P, msg::LeafCrudPermission>) {
          return "LeafCrud(" + kind.leaf_node_id + ")";
        } else if constexpr (std::is_same_v<P, std::monostate>) {
          return "none";
        } else {
          // Keeps what stands before the first "Permission" in the debug text. Without that word
          // find gives npos and the whole text is returned.
          std::string name = tessel::proto::debug_text(kind);
          return name.substr(0, name.find("Permission"));
        }
      },
      permission.permission);
}

inline std::vector<std::string> permission_texts(const msg::ConfigurationElement& element) {
  std::vector<std::string> texts;
  for (const auto& permission : std::get<msg::UserPermission>(element.element).permissions) {
    texts.push_back(permission_text(permission));
  }
  return texts;
}

// The seven permissions every participant has first.
inline const std::vector<std::string> base_permissions = {
    "RetrieveDataRoomStatus", "RetrieveAuditLog",  "RetrieveDataRoom", "RetrievePublishedDatasets", "DryRun",
    "CasAuxiliaryState",      "ReadAuxiliaryState"};

inline std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second) {
  // first is a copy of the caller's list, so base_permissions can be extended here without a
  // change to the shared constant.
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

}  // namespace ds_test
