#include "tessel/messages/static_content_configuration.hpp"

#include <cstring>

#include "tessel/proto/wire.hpp"

namespace tessel::messages {

// The bytes the codec writes for StaticContentConfiguration{StaticContent{content}}, written here without first
// copying the content into a message: member 2 holding field 1, which is left out when empty.
std::string encode_static_content_config(std::string_view content) {
  constexpr std::uint64_t member_key = proto::key_of(2, proto::WireType::LengthDelimited);
  constexpr std::uint64_t content_key = proto::key_of(1, proto::WireType::LengthDelimited);
  const std::size_t member =
      content.empty() ? 0 : proto::varint_size(content_key) + proto::varint_size(content.size()) + content.size();
  const std::size_t body = proto::varint_size(member_key) + proto::varint_size(member) + member;
  const std::size_t size = proto::varint_size(body) + body;
  std::string out;
  // The length the string is given is `size`, not the one the operation is handed, which may be larger.
  out.resize_and_overwrite(size, [&](char* data, std::size_t) {
    char* at = proto::write_varint(proto::write_varint(proto::write_varint(data, body), member_key), member);
    if (!content.empty()) {
      at = proto::write_varint(proto::write_varint(at, content_key), content.size());
      std::memcpy(at, content.data(), content.size());
    }
    return size;
  });
  return out;
}

}  // namespace tessel::messages
