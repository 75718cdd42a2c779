#include "tessel/messages/container_worker_configuration.hpp"

#include <cstring>
#include <utility>

#include "tessel/proto/codec.hpp"

namespace tessel::messages {

std::string encode_container_worker_config(ContainerConfiguration container) {
  return proto::encode_length_delimited(ContainerWorkerConfiguration{std::move(container)});
}

namespace {

constexpr std::uint64_t length_delimited(std::uint32_t number) {
  return proto::key_of(number, proto::WireType::LengthDelimited);
}

// The size of a string field of a MountPoint: none when empty, as for any string field.
std::size_t string_field_size(std::string_view value) {
  return value.empty() ? 0 : 1 + proto::varint_size(value.size()) + value.size();
}

char* write_string_field(char* at, std::uint32_t number, std::string_view value) {
  if (value.empty()) return at;
  at = proto::write_varint(proto::write_varint(at, length_delimited(number)), value.size());
  std::memcpy(at, value.data(), value.size());
  return at + value.size();
}

std::size_t mount_size(const MountView& mount) {
  return string_field_size(mount.path) + string_field_size(mount.dependency);
}

}  // namespace

std::string encode_container_worker_config(std::string_view command, std::span<const MountView> mounts,
                                           std::string_view rest) {
  std::size_t mount_bytes = 0;
  for (const MountView& mount : mounts) {
    const std::size_t size = mount_size(mount);
    mount_bytes += 1 + proto::varint_size(size) + size;
  }
  const std::size_t body = command.size() + mount_bytes + rest.size();
  const std::uint64_t key = proto::key_of(1, proto::WireType::LengthDelimited);
  const std::size_t worker = proto::varint_size(key) + proto::varint_size(body) + body;
  const std::size_t total = proto::varint_size(worker) + worker;
  std::string out;
  out.resize_and_overwrite(total, [&](char* data, std::size_t) {
    char* at = proto::write_varint(proto::write_varint(proto::write_varint(data, worker), key), body);
    if (!command.empty()) std::memcpy(at, command.data(), command.size());
    at += command.size();
    for (const MountView& mount : mounts) {
      at = proto::write_varint(proto::write_varint(at, length_delimited(2)), mount_size(mount));
      at = write_string_field(write_string_field(at, 1, mount.path), 2, mount.dependency);
    }
    if (!rest.empty()) std::memcpy(at, rest.data(), rest.size());
    return total;
  });
  return out;
}

}  // namespace tessel::messages
