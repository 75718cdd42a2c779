/*
 * Produces the length-delimited worker configuration in two ways: from a whole
 * ContainerConfiguration through the codec, or from already encoded parts with the mounts viewed
 * in place. The second way measures every level first, then writes into a string of exactly that
 * size, so the sizing and the writing must cover the same fields.
 */
#include "tessel/messages/container_worker_configuration.hpp"

#include <utility>

#include "tessel/messages/field_writing.hpp"
#include "tessel/proto/codec.hpp"

namespace tessel::messages {

std::string encode_container_worker_config(ContainerConfiguration container) {
  return proto::encode_length_delimited(ContainerWorkerConfiguration{std::move(container)});
}

namespace {

constexpr std::uint32_t container_field = proto::number_of<&ContainerWorkerConfiguration::container>;
constexpr std::uint32_t mounts_field = proto::number_of<&ContainerConfiguration::mounts>;
constexpr std::uint32_t path_field = proto::number_of<&MountPoint::path>;
constexpr std::uint32_t dependency_field = proto::number_of<&MountPoint::dependency>;

// The body of one MountPoint, without its own key and length. It is worked out once for the total
// and again for the head of each mount.
std::size_t mount_size(const MountView& mount) {
  return fields::string_size(path_field, mount.path) + fields::string_size(dependency_field, mount.dependency);
}

}  // namespace

std::string encode_container_worker_config(std::string_view command, std::span<const MountView> mounts,
                                           std::string_view rest) {
  std::size_t mount_bytes = 0;
  for (const MountView& mount : mounts) mount_bytes += fields::delimited_size(mounts_field, mount_size(mount));
  const std::size_t body = command.size() + mount_bytes + rest.size();
  // The lengths nest: with a body of 10 bytes, the container's key and length make worker 12, and
  // its own length prefix makes total 13.
  const std::size_t worker = fields::delimited_size(container_field, body);
  const std::size_t total = proto::varint_size(worker) + worker;
  std::string out;
  // This spares filling the string with zeros first, but the callback must then write every one of
  // the `total` bytes it reports.
  out.resize_and_overwrite(total, [&](char* data, std::size_t) {
    char* at = fields::write_delimited_head(proto::write_varint(data, worker), container_field, body);
    at = fields::write_raw(at, command);
    for (const MountView& mount : mounts) {
      at = fields::write_delimited_head(at, mounts_field, mount_size(mount));
      at = fields::write_string(fields::write_string(at, path_field, mount.path), dependency_field, mount.dependency);
    }
    fields::write_raw(at, rest);
    return total;
  });
  return out;
}

}  // namespace tessel::messages
