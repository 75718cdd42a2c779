#include "tessel/messages/static_content_configuration.hpp"

#include "tessel/messages/field_writing.hpp"

namespace tessel::messages {
namespace {

constexpr std::uint32_t static_content_member =
    proto::member_number_of<&StaticContentConfiguration::configuration, StaticContent>;
constexpr std::uint32_t content_field = proto::number_of<&StaticContent::content>;

}  // namespace

// The bytes the codec writes for StaticContentConfiguration{StaticContent{content}}, written here without first
// copying the content into a message: the StaticContent member holding the content, which is left out when empty.
std::string encode_static_content_config(std::string_view content) {
  const std::size_t member = fields::string_size(content_field, content);
  const std::size_t body = fields::delimited_size(static_content_member, member);
  const std::size_t size = proto::varint_size(body) + body;
  std::string out;
  // The length the string is given is `size`, not the one the operation is handed, which may be larger.
  out.resize_and_overwrite(size, [&](char* data, std::size_t) {
    fields::write_string(fields::write_delimited_head(proto::write_varint(data, body), static_content_member, member),
                         content_field, content);
    return size;
  });
  return out;
}

}  // namespace tessel::messages
