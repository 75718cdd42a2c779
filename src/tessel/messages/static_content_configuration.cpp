#include "tessel/messages/static_content_configuration.hpp"

#include "tessel/messages/field_writing.hpp"

namespace tessel::messages {

// The bytes the codec writes for StaticContentConfiguration{StaticContent{content}}, written here without first
// copying the content into a message: member 2 holding field 1, which is left out when empty.
std::string encode_static_content_config(std::string_view content) {
  const std::size_t member = fields::string_size(1, content);
  const std::size_t body = fields::delimited_size(2, member);
  const std::size_t size = proto::varint_size(body) + body;
  std::string out;
  // The length the string is given is `size`, not the one the operation is handed, which may be larger.
  out.resize_and_overwrite(size, [&](char* data, std::size_t) {
    fields::write_string(fields::write_delimited_head(proto::write_varint(data, body), 2, member), 1, content);
    return size;
  });
  return out;
}

}  // namespace tessel::messages
