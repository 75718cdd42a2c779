/*
 * Runs protoc over a directory of .proto files and reads the descriptor set it writes into plain
 * structs that compare by value. The describe overloads tie each struct member to its field
 * number, and through them the decoder fills a tree: the set holds files, a file holds messages
 * and enums, and a message holds its fields, oneofs and nested types. The tree owns its contents
 * and needs neither protoc nor its output once decoded.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "protoc.hpp"
#include "shell.hpp"
#include "tessel/proto/codec.hpp"

// protoc's own description of a schema (its FileDescriptorSet), read with our codec: the
// members of descriptor.proto that say what a message's fields are, the others skipped.
namespace tessel::test::descriptor {

struct EnumValue {
  std::string name{};
  std::int32_t number = 0;
  bool operator==(const EnumValue&) const = default;
};

struct Enum {
  std::string name{};
  std::vector<EnumValue> values{};
  bool operator==(const Enum&) const = default;
};

// FieldDescriptorProto's label and type values.
inline constexpr std::int32_t label_repeated = 3;
// For a field of one of these two types, type_name says which message or enum is meant.
inline constexpr std::int32_t type_message = 11;
inline constexpr std::int32_t type_enum = 14;

struct Field {
  std::string name{};
  std::int32_t number = 0;
  std::int32_t label = 0;
  std::int32_t type = 0;
  std::string type_name{};  // fully qualified, with a leading "."
  // Optional because 0 is a valid index, that of the message's first oneof, and must stay distinct
  // from a field outside them.
  std::optional<std::int32_t> oneof_index{};
  // protoc puts a proto3 `optional` field in a synthetic oneof of its own, so oneof_index is set
  // for it too; this flag tells it from a member of a oneof the schema declares.
  bool proto3_optional = false;
  bool operator==(const Field&) const = default;
};

struct Oneof {
  std::string name{};
  bool operator==(const Oneof&) const = default;
};

struct MessageOptions {
  // protoc turns a map field into a repeated field of a nested message that has this option set,
  // so the flag tells such an entry from a nested message the schema declares.
  bool map_entry = false;
  bool operator==(const MessageOptions&) const = default;
};

struct Message {
  std::string name{};
  std::vector<Field> fields{};
  // A vector may name the still incomplete Message here, which a plain member or an optional could
  // not.
  std::vector<Message> nested{};
  std::vector<Enum> enums{};
  std::optional<MessageOptions> options{};
  // A field's oneof_index counts into this list from 0, so its order matters.
  std::vector<Oneof> oneofs{};
  bool operator==(const Message&) const = default;
};

struct File {
  std::string name{};
  std::string package{};
  std::vector<Message> messages{};
  std::vector<Enum> enums{};
  bool operator==(const File&) const = default;
};

struct FileSet {
  std::vector<File> files{};
  bool operator==(const FileSet&) const = default;
};

constexpr auto describe(proto::Of<EnumValue>) {
  using M = EnumValue;
  return proto::message("EnumValueDescriptorProto", proto::string(1, "name", &M::name),
                        proto::field(2, "number", &M::number));
}

constexpr auto describe(proto::Of<Enum>) {
  using M = Enum;
  return proto::message("EnumDescriptorProto", proto::string(1, "name", &M::name),
                        proto::field(2, "value", &M::values));
}

constexpr auto describe(proto::Of<Field>) {
  using M = Field;
  // Binary protobuf carries numbers, not names, so these must match descriptor.proto. The gaps
  // belong to members that Field does not hold.
  return proto::message("FieldDescriptorProto", proto::string(1, "name", &M::name),
                        proto::field(3, "number", &M::number), proto::field(4, "label", &M::label),
                        proto::field(5, "type", &M::type), proto::string(6, "type_name", &M::type_name),
                        proto::field(9, "oneof_index", &M::oneof_index),
                        proto::field(17, "proto3_optional", &M::proto3_optional));
}

constexpr auto describe(proto::Of<Oneof>) {
  return proto::message("OneofDescriptorProto", proto::string(1, "name", &Oneof::name));
}

constexpr auto describe(proto::Of<MessageOptions>) {
  return proto::message("MessageOptions", proto::field(7, "map_entry", &MessageOptions::map_entry));
}

constexpr auto describe(proto::Of<Message>) {
  using M = Message;
  return proto::message("DescriptorProto", proto::string(1, "name", &M::name), proto::field(2, "field", &M::fields),
                        proto::field(3, "nested_type", &M::nested), proto::field(4, "enum_type", &M::enums),
                        proto::field(7, "options", &M::options), proto::field(8, "oneof_decl", &M::oneofs));
}

constexpr auto describe(proto::Of<File>) {
  using M = File;
  return proto::message("FileDescriptorProto", proto::string(1, "name", &M::name),
                        proto::string(2, "package", &M::package), proto::field(4, "message_type", &M::messages),
                        proto::field(5, "enum_type", &M::enums));
}

constexpr auto describe(proto::Of<FileSet>) {
  return proto::message("FileDescriptorSet", proto::field(1, "file", &FileSet::files));
}

// protoc's description of every .proto file in `include_dir` (under the source tree).
inline FileSet describe_schema(const std::string& include_dir) {
  const std::string dir = source_dir() + "/" + include_dir;
  TempFile out;
  std::string command = "protoc --descriptor_set_out=" + shell_quoted(out.path()) + " -I " + shell_quoted(dir);
  // Subdirectories are not entered, and the order of the entries is unspecified, so nothing may
  // rest on the order of the arguments.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() == ".proto") command += " " + shell_quoted(entry.path().string());
  }
  if (std::system(command.c_str()) != 0) throw std::runtime_error("protoc failed: " + command);
  std::stringstream set;
  set << std::ifstream(out.path(), std::ios::binary).rdbuf();
  // protoc writes the set as a bare message with no length before it, so the bytes pass through
  // framed before the length-delimited decoder takes them.
  return proto::decode_length_delimited<FileSet>(framed(set.str()));
}

}  // namespace tessel::test::descriptor
