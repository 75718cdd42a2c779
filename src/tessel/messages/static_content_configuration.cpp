#include "tessel/messages/static_content_configuration.hpp"

#include "tessel/messages/field_writing.hpp"

namespace tessel::messages {
namespace {

constexpr std::uint32_t static_content_member =
    proto::member_number_of<&StaticContentConfiguration::configuration, StaticContent>;
constexpr std::uint32_t content_field = proto::number_of<&StaticContent::content>;

}  // namespace

// The heads the codec writes for StaticContentConfiguration{StaticContent{content}}: the configuration's length, then
// the StaticContent member, then its content field, which is left out when empty.
std::size_t static_content_heads_size(std::size_t content) {
  const std::size_t member = content == 0 ? 0 : fields::delimited_size(content_field, content);
  const std::size_t body = fields::delimited_size(static_content_member, member);
  return proto::varint_size(body) + body - content;
}

char* write_static_content_heads(char* at, std::size_t content) {
  const std::size_t member = content == 0 ? 0 : fields::delimited_size(content_field, content);
  at = proto::write_varint(at, fields::delimited_size(static_content_member, member));
  at = fields::write_delimited_head(at, static_content_member, member);
  return content == 0 ? at : fields::write_delimited_head(at, content_field, content);
}

// Written here without first copying the content into a message.
std::string encode_static_content_config(std::string_view content) {
  const std::size_t heads = static_content_heads_size(content.size());
  const std::size_t size = heads + content.size();
  std::string out;
  // The length the string is given is `size`, not the one the operation is handed, which may be larger.
  out.resize_and_overwrite(size, [&](char* data, std::size_t) {
    fields::write_raw(write_static_content_heads(data, content.size()), content);
    return size;
  });
  return out;
}

}  // namespace tessel::messages
