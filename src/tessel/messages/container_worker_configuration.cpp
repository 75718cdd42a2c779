#include "tessel/messages/container_worker_configuration.hpp"

#include <cstring>
#include <utility>

#include "tessel/proto/codec.hpp"

namespace tessel::messages {

std::string encode_container_worker_config(ContainerConfiguration container) {
  return proto::encode_length_delimited(ContainerWorkerConfiguration{std::move(container)});
}

std::string encode_container_worker_config(std::string_view command, std::vector<MountPoint> mounts,
                                           std::string_view rest) {
  const std::string mount_bytes = proto::encode(ContainerConfiguration{.mounts = std::move(mounts)});
  const std::size_t body = command.size() + mount_bytes.size() + rest.size();
  const std::uint64_t key = proto::key_of(1, proto::WireType::LengthDelimited);
  const std::size_t worker = proto::varint_size(key) + proto::varint_size(body) + body;
  const std::size_t total = proto::varint_size(worker) + worker;
  std::string out;
  out.resize_and_overwrite(total, [&](char* data, std::size_t) {
    char* at = proto::write_varint(proto::write_varint(proto::write_varint(data, worker), key), body);
    for (const std::string_view part : {command, std::string_view(mount_bytes), rest}) {
      if (!part.empty()) std::memcpy(at, part.data(), part.size());
      at += part.size();
    }
    return total;
  });
  return out;
}

}  // namespace tessel::messages
