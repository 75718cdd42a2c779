// Every message's field table (name, number, presence, kind, oneof) against protoc's
// description of proto/*.proto, so that a wrong number or kind is caught on fields that no
// encoding test sets. The walk starts at the top-level messages and follows every message
// field; each message of the .proto files must be reached.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../support/protoc_descriptors.hpp"
#include "tessel/messages/azure_connector_configuration.hpp"
#include "tessel/messages/configuration_commit.hpp"
#include "tessel/messages/container_worker_configuration.hpp"
#include "tessel/messages/data_room.hpp"
#include "tessel/messages/dataset_sink_configuration.hpp"
#include "tessel/messages/gcg_request.hpp"
#include "tessel/messages/gcg_response.hpp"
#include "tessel/messages/identity_endorsement.hpp"
#include "tessel/messages/object_store_configurations.hpp"
#include "tessel/messages/sql_worker_configuration.hpp"
#include "tessel/messages/static_content_configuration.hpp"
#include "tessel/messages/synthetic_data_configuration.hpp"
#include "tessel/messages/user_auth.hpp"
#include "tessel/proto/field_traits.hpp"
#include "tessel/util/value_list.hpp"

namespace tessel::test {
namespace {

namespace d = descriptor;
using proto::detail::Holder;
using proto::detail::Shape;

// Case and underscores left out: enumeration values are "AWS_S3" in the schema files and
// "AwsS3" in the debug text.
std::string folded(std::string_view name) {
  std::string out;
  for (const char c : name) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which a signed char can hold. Both AWS_S3 and AwsS3 become awss3.
    if (c != '_') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// A oneof member's name in our tables: its field name in upper camel case.
std::string camel(std::string_view name) {
  std::string out;
  bool upper = true;
  for (const char c : name) {
    if (c == '_') {
      upper = true;
    } else {
      // Only the first letter and those after an underscore are raised, the rest are copied:
      // dcr_secret becomes DcrSecret.
      out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      upper = false;
    }
  }
  return out;
}

// Without a dot rfind returns npos, and npos + 1 wraps to 0, so the whole name is returned.
std::string last_component(const std::string& type_name) { return type_name.substr(type_name.rfind('.') + 1); }

// Takes the values by copy so that it can sort them: declaration order then has no effect on the
// comparison. Values 1 B_C and 0 A give "enum { 0 a 1 bc }".
std::string enum_text(std::vector<std::pair<std::int32_t, std::string>> values) {
  std::sort(values.begin(), values.end());
  std::string text = "enum {";
  for (const auto& [number, name] : values) text += " " + std::to_string(number) + " " + folded(name);
  return text + " }";
}

// protoc's messages and enumerations by fully qualified name (".package.Name").
struct Schema {
  // The pointers in both maps refer into the FileSet given to the constructor, which must outlive
  // this object and stay unchanged. Passing a temporary would leave them dangling.
  std::map<std::string, const d::Message*> messages;
  std::map<std::string, const d::Enum*> enums;

  explicit Schema(const d::FileSet& set) {
    for (const d::File& file : set.files) {
      const std::string scope = "." + file.package;
      for (const d::Message& message : file.messages) add(scope, message);
      for (const d::Enum& e : file.enums) enums[scope + "." + e.name] = &e;
    }
  }

  // Registers a message and then everything nested in it, with the message's own name as the new
  // scope: B inside A of package p is found as ".p.A.B".
  void add(const std::string& scope, const d::Message& message) {
    const std::string name = scope + "." + message.name;
    messages[name] = &message;
    for (const d::Message& nested : message.nested) add(name, nested);
    for (const d::Enum& e : message.enums) enums[name + "." + e.name] = &e;
  }

  // protoc describes a map field as a repeated field of a generated entry message, marked by the
  // map_entry option. An unknown name counts as no map entry.
  bool is_map_entry(const std::string& name) const {
    const auto found = messages.find(name);
    return found != messages.end() && found->second->options && found->second->options->map_entry;
  }

  // The text must be spelled exactly as kind_text spells the same kind, since rows are compared as
  // strings. A scalar type missing from the map becomes "type N", which kind_text never produces,
  // so such a field shows up as a mismatch.
  std::string kind(const d::Field& field) const {
    static const std::map<std::int32_t, std::string> scalars = {{2, "float"},  {3, "int64"},   {4, "uint64"},
                                                                {5, "int32"},  {8, "bool"},    {9, "string"},
                                                                {12, "bytes"}, {13, "uint32"}, {1, "double"}};
    if (field.type == d::type_enum) {
      std::vector<std::pair<std::int32_t, std::string>> values;
      for (const d::EnumValue& value : enums.at(field.type_name)->values) values.emplace_back(value.number, value.name);
      return enum_text(std::move(values));
    }
    // The package is dropped here because the tables carry only the short message name. Walk
    // follows the fully qualified name instead.
    if (field.type == d::type_message) return "message " + last_component(field.type_name);
    const auto scalar = scalars.find(field.type);
    return scalar == scalars.end() ? "type " + std::to_string(field.type) : scalar->second;
  }

  // One line per field: "number name presence kind".
  std::vector<std::string> rows(const d::Message& message) const {
    std::vector<std::string> rows;
    for (const d::Field& field : message.fields) {
      std::string name = field.name;
      std::string presence;
      std::string kind = this->kind(field);
      // Map fields also carry the repeated label, so they must be recognised before the plain
      // repeated case. Fields 0 and 1 of the entry are its key and value.
      if (field.label == d::label_repeated && is_map_entry(field.type_name)) {
        const d::Message& entry = *messages.at(field.type_name);
        presence = "map";
        kind = this->kind(entry.fields.at(0)) + " -> " + this->kind(entry.fields.at(1));
      } else if (field.label == d::label_repeated) {
        presence = "repeated";
      } else if (field.oneof_index && !field.proto3_optional) {
        // A proto3 optional field sits in a synthetic oneof of its own and so has a oneof_index
        // too. Without the second condition it would be reported as a oneof member instead of
        // "explicit".
        name = camel(name);
        presence = "oneof " + message.oneofs.at(*field.oneof_index).name;
      } else {
        // A singular message field tracks presence even without the optional keyword; a plain
        // scalar does not.
        presence = field.proto3_optional || field.type == d::type_message ? "explicit" : "implicit";
      }
      rows.push_back(std::to_string(field.number) + " " + name + " " + presence + " " + kind);
    }
    // Sorts as text, so number 10 comes before 2. That is harmless because Walk::compare sorts the
    // table's rows the same way.
    std::sort(rows.begin(), rows.end());
    return rows;
  }
};

// Gives the codec's side of Schema::kind, chosen at compile time. The assertion in the last branch
// depends on Kind, so it stops the build only when a kind matches none of the branches.
template <class Kind>
std::string kind_text() {
  if constexpr (std::is_same_v<Kind, proto::String>) {
    return "string";
  } else if constexpr (std::is_same_v<Kind, proto::Bytes>) {
    return "bytes";
  } else if constexpr (std::is_same_v<Kind, bool>) {
    return "bool";
  } else if constexpr (std::is_same_v<Kind, std::int32_t>) {
    return "int32";
  } else if constexpr (std::is_same_v<Kind, std::int64_t>) {
    return "int64";
  } else if constexpr (std::is_same_v<Kind, std::uint32_t>) {
    return "uint32";
  } else if constexpr (std::is_same_v<Kind, std::uint64_t>) {
    return "uint64";
  } else if constexpr (std::is_same_v<Kind, float>) {
    return "float";
  } else if constexpr (proto::Enumeration<Kind>) {
    std::vector<std::pair<std::int32_t, std::string>> values;
    for (const auto& [value, name] : describe(proto::Of<Kind>{}).values) {
      values.emplace_back(static_cast<std::int32_t>(value), std::string(name));
    }
    return enum_text(std::move(values));
  } else {
    static_assert(proto::Message<Kind>, "a kind of the codec");
    return "message " + std::string(proto::schema<Kind>.name);
  }
}

std::string presence_text(Shape shape) {
  switch (shape) {
    case Shape::singular:
      return "implicit";
    case Shape::optional:
      return "explicit";
    case Shape::repeated:
      return "repeated";
  }
  return "?";
}

// Compares the tables of M and of the messages its fields hold with protoc's, each once.
class Walk {
 public:
  // Keeps a reference, so the schema must outlive the walk.
  explicit Walk(const Schema& schema) : schema_(schema) {}

  template <proto::Message M>
  void check(const std::string& name) {
    // The name is marked as visited before any field is followed, which is what ends the recursion
    // for messages that contain themselves directly or through others.
    const d::Message* message = enter(name);
    if (!message) return;
    SCOPED_TRACE(name);
    std::vector<std::string> rows;
    // Overload resolution picks the add_rows for a plain field, a map or a oneof, and each call
    // also checks the messages below that field. The trace set above stays active meanwhile, so a
    // failure deep down lists the path of messages leading to it.
    util::apply([&](const auto&... fields) { (add_rows<M>(rows, *message, fields), ...); }, proto::schema<M>.fields);
    compare(proto::schema<M>.name, *message, std::move(rows));
  }

  // Every message of the schema files not reached, map entries aside.
  std::vector<std::string> unvisited() const {
    std::vector<std::string> names;
    for (const auto& [name, message] : schema_.messages) {
      // Map entries have to be left out because field_messages steps over them to the value
      // message, so the walk never enters them.
      if (!visited_.contains(name) && !schema_.is_map_entry(name)) names.push_back(name);
    }
    return names;
  }

 private:
  // The message protoc names for `name`, once per name; nullptr when visited or unknown.
  const d::Message* enter(const std::string& name) {
    // The name is stored even if the lookup below fails, so an unknown message is reported once.
    // That failure does not end the test, and the walk goes on with the other fields.
    if (!visited_.insert(name).second) return nullptr;
    const auto found = schema_.messages.find(name);
    if (found == schema_.messages.end()) {
      ADD_FAILURE() << "no message " << name << " in the schema files";
      return nullptr;
    }
    return found->second;
  }

  void compare(std::string_view table_name, const d::Message& message, std::vector<std::string> rows) const {
    EXPECT_EQ(table_name, message.name);
    std::sort(rows.begin(), rows.end());
    // Comparing the whole sorted lists catches a field missing on either side as well as one that
    // differs.
    EXPECT_EQ(rows, schema_.rows(message));
  }

  // The messages protoc gives field `number` (a map's value message for a map entry).
  std::vector<std::string> field_messages(const d::Message& message, std::uint32_t number) const {
    // Stays empty when protoc has no such number or gives it no message type. Nothing is followed
    // then, and the difference appears when the rows are compared.
    std::vector<std::string> names;
    for (const d::Field& field : message.fields) {
      if (field.number == static_cast<std::int32_t>(number) && field.type == d::type_message) {
        const std::string& type = field.type_name;
        if (schema_.is_map_entry(type)) {
          for (const d::Field& entry_field : schema_.messages.at(type)->fields) {
            // In a map entry the key is number 1 and the value number 2.
            if (entry_field.number == 2) names.push_back(entry_field.type_name);
          }
        } else {
          names.push_back(type);
        }
      }
    }
    return names;
  }

  // Follows the message kinds into the message that protoc gives field `number`.
  template <class Kind>
  void follow(const d::Message& message, std::uint32_t number) {
    // Must be if constexpr: check accepts message types only, so the call would not compile for a
    // scalar kind.
    if constexpr (proto::Message<Kind>) {
      // The C++ type comes from our table and the name from protoc. If a table holds the wrong
      // message type, the two meet in check and the names or rows differ there.
      for (const std::string& name : field_messages(message, number)) check<Kind>(name);
    }
  }

  static std::string row(std::uint32_t number, std::string_view name, std::string_view presence,
                         const std::string& kind) {
    return std::to_string(number) + " " + std::string(name) + " " + std::string(presence) + " " + kind;
  }

  template <class M, class Kind, class T>
  void add_rows(std::vector<std::string>& rows, const d::Message& message, const proto::Field<Kind, M, T>& field) {
    using K = proto::detail::FieldKind<Kind, M, T>;
    // Holder reads the presence from the C++ type of the member, so a member that should be
    // optional but is declared plain is caught here.
    rows.push_back(row(field.number, field.name, presence_text(Holder<T>::shape), kind_text<K>()));
    follow<K>(message, field.number);
  }

  template <class M, class Kind, class Map>
  void add_rows(std::vector<std::string>& rows, const d::Message& message, const proto::MapField<Kind, M, Map>& field) {
    using K = proto::detail::KindOf<Kind, typename proto::detail::MapTraits<Map>::Value>;
    // The key is written as string without looking at the map type; a schema file with another key
    // kind would fail the comparison.
    rows.push_back(row(field.number, field.name, "map", "string -> " + kind_text<K>()));
    follow<K>(message, field.number);
  }

  template <class M, class V, class... Members>
  void add_rows(std::vector<std::string>& rows, const d::Message& message,
                const proto::OneofField<M, V, Members...>& oneof) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (add_member<I, V>(rows, message, oneof.name, util::get<I>(oneof.members)), ...);
    }
    (std::index_sequence_for<Members...>{});
  }

  template <std::size_t I, class V, class Kind>
  void add_member(std::vector<std::string>& rows, const d::Message& message, std::string_view oneof,
                  const proto::Member<Kind>& member) {
    using K = proto::detail::MemberKind<Kind, V, I>;
    // Member names in the tables are already in upper camel case, matching what Schema::rows gets
    // from camel.
    rows.push_back(row(member.number, member.name, "oneof " + std::string(oneof), kind_text<K>()));
    follow<K>(message, member.number);
  }

  const Schema& schema_;
  std::set<std::string> visited_;
};

TEST(WireSchema, EveryMessageTableMatchesTheSchemaFiles) {
  // Declared before the schema that points into it, and the schema before the walk, so that each
  // is destroyed after its user.
  const d::FileSet set = d::describe_schema("proto");
  const Schema schema(set);
  Walk walk(schema);
  using namespace messages;
  // The roots share one walk, so a message reached from several of them is compared once.
  walk.check<DataRoom>(".data_room.DataRoom");
  walk.check<ConfigurationCommit>(".data_room.ConfigurationCommit");
  walk.check<GcgRequest>(".gcg.GcgRequest");
  walk.check<GcgResponse>(".gcg.GcgResponse");
  walk.check<DataRoomSettings>(".gcg.DataRoomSettings");  // carried as bytes
  walk.check<EnclaveEndorsements>(".identity_endorsement.EnclaveEndorsements");
  walk.check<ContainerWorkerConfiguration>(".worker_configurations.ContainerWorkerConfiguration");
  walk.check<StaticContentConfiguration>(".worker_configurations.StaticContentConfiguration");
  walk.check<SyntheticDataConfiguration>(".worker_configurations.SyntheticDataConfiguration");
  walk.check<ObjectStoreImportConfiguration>(".worker_configurations.ObjectStoreImportConfiguration");
  walk.check<ObjectUploadConfiguration>(".worker_configurations.ObjectUploadConfiguration");
  walk.check<AzureConnectorConfiguration>(".worker_configurations.AzureConnectorConfiguration");
  walk.check<DatasetSinkConfiguration>(".worker_configurations.DatasetSinkConfiguration");
  walk.check<SqlWorkerConfiguration>(".compute_sql.SqlWorkerConfiguration");
  // Has to follow all the checks. A new message that no root leads to fails here until it gets a
  // check of its own.
  EXPECT_EQ(walk.unvisited(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tessel::test
