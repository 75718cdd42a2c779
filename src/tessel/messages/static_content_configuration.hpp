#pragma once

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

}  // namespace tessel::messages
