#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tessel/proto/schema.hpp"

// The configuration of the static content worker: a node whose output is one fixed file.
namespace tessel::messages {

// Member 1 of StaticContentConfiguration; the compilers always set member 2.
struct EmptyStaticContent {
  bool operator==(const EmptyStaticContent&) const = default;
};
constexpr auto describe(proto::Of<EmptyStaticContent>) { return proto::message("EmptyStaticContent"); }

struct StaticContent {
  std::string content{};  // the whole file, bytes
  bool operator==(const StaticContent&) const = default;
};

constexpr auto describe(proto::Of<StaticContent>) {
  using M = StaticContent;
  return proto::message("StaticContent", proto::bytes(1, "content", &M::content));
}

struct StaticContentConfiguration {
  proto::Oneof<EmptyStaticContent, StaticContent> configuration{};
  bool operator==(const StaticContentConfiguration&) const = default;
};

constexpr auto describe(proto::Of<StaticContentConfiguration>) {
  using M = StaticContentConfiguration;
  return proto::message(
      "StaticContentConfiguration",
      proto::oneof("configuration", &M::configuration, proto::member(1, "Empty"), proto::member(2, "StaticContent")));
}

// The `config` bytes of a static node whose output is `content`: the configuration holding
// it as member 2, length-delimited. The content is copied once, straight into them.
std::string encode_static_content_config(std::string_view content);

// The heads of those bytes before a content of `content` bytes: their size, and writing them at
// `at` (returning their end).
std::size_t static_content_heads_size(std::size_t content);
char* write_static_content_heads(char* at, std::size_t content);

// The bytes encode_static_content_config writes for the content that `write` appends to a string,
// the content written straight into them: after room for the heads of a content of the hinted
// size, widened or narrowed at the front should the content's own heads differ, and filled in once
// its size is known.
template <class Write>
std::string encode_static_content_config_written_by(std::size_t content_size_hint, const Write& write) {
  const std::size_t room = static_content_heads_size(content_size_hint);
  std::string out;
  out.reserve(room + content_size_hint);
  out.resize(room);
  write(out);
  const std::size_t content = out.size() - room;
  const std::size_t heads = static_content_heads_size(content);
  if (heads > room) out.insert(0, heads - room, '\0');
  if (heads < room) out.erase(0, room - heads);
  write_static_content_heads(out.data(), content);
  return out;
}

}  // namespace tessel::messages
