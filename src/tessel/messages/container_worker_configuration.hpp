#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/proto/schema.hpp"

// The configuration of a container worker: the command that runs a generated script,
// the other nodes' outputs it sees under /input and the directory that becomes its output.
namespace tessel::messages {

struct MountPoint {
  std::string path{};        // under /input
  std::string dependency{};  // the compute node whose output is mounted
  bool operator==(const MountPoint&) const = default;
};

constexpr auto describe(proto::Of<MountPoint>) {
  using M = MountPoint;
  return proto::message("MountPoint", proto::string(1, "path", &M::path),
                        proto::string(2, "dependency", &M::dependency));
}

// Member 1 of ContainerExtraSettings, set by environment-creation nodes.
struct EnvironmentCreationSettings {
  bool operator==(const EnvironmentCreationSettings&) const = default;
};
constexpr auto describe(proto::Of<EnvironmentCreationSettings>) {
  return proto::message("EnvironmentCreationSettings");
}

// Member 2 of ContainerExtraSettings; no node writes it.
struct ExtraSettingsList {
  std::vector<std::string> entries{};
  bool operator==(const ExtraSettingsList&) const = default;
};

constexpr auto describe(proto::Of<ExtraSettingsList>) {
  using M = ExtraSettingsList;
  return proto::message("ExtraSettingsList", proto::string(1, "entries", &M::entries));
}

struct ContainerExtraSettings {
  proto::Oneof<EnvironmentCreationSettings, ExtraSettingsList> settings{};
  bool operator==(const ContainerExtraSettings&) const = default;
};

constexpr auto describe(proto::Of<ContainerExtraSettings>) {
  using M = ContainerExtraSettings;
  return proto::message(
      "ContainerExtraSettings",
      proto::oneof("settings", &M::settings, proto::member(1, "EnvironmentCreation"), proto::member(2, "List")));
}

struct ContainerConfiguration {
  std::vector<std::string> command{};  // program first; every word written, empty or not
  std::vector<MountPoint> mounts{};
  std::string output_path{};
  bool include_logs_on_error = false;
  bool include_logs_on_success = false;
  std::optional<std::uint64_t> minimum_container_memory_size{};
  std::optional<float> extra_chunk_cache_size_to_available_memory_ratio{};  // fixed32
  std::optional<ContainerExtraSettings> extra_settings{};
  bool operator==(const ContainerConfiguration&) const = default;
};

constexpr auto describe(proto::Of<ContainerConfiguration>) {
  using M = ContainerConfiguration;
  return proto::message("ContainerConfiguration", proto::string(1, "command", &M::command),
                        proto::field(2, "mounts", &M::mounts), proto::string(3, "output_path", &M::output_path),
                        proto::field(4, "include_logs_on_error", &M::include_logs_on_error),
                        proto::field(5, "include_logs_on_success", &M::include_logs_on_success),
                        proto::field(6, "minimum_container_memory_size", &M::minimum_container_memory_size),
                        proto::field(7, "extra_chunk_cache_size_to_available_memory_ratio",
                                     &M::extra_chunk_cache_size_to_available_memory_ratio),
                        proto::field(8, "extra_settings", &M::extra_settings));
}

struct ContainerWorkerConfiguration {
  std::optional<ContainerConfiguration> container{};
  bool operator==(const ContainerWorkerConfiguration&) const = default;
};

constexpr auto describe(proto::Of<ContainerWorkerConfiguration>) {
  using M = ContainerWorkerConfiguration;
  return proto::message("ContainerWorkerConfiguration", proto::field(1, "container", &M::container));
}

// The `config` bytes of a branch node that runs `container`: the worker configuration
// holding it, length-delimited.
std::string encode_container_worker_config(ContainerConfiguration container);

// A mount point as views of its two strings, for writing without copying them.
struct MountView {
  std::string_view path;
  std::string_view dependency;
};

// The same bytes from the encodings of the configuration's parts, each the plain encoding of
// a ContainerConfiguration that holds only the part's fields: `command` (field 1), then the
// mounts (written here, as MountPoint messages would be), then `rest` (fields 3 on). Fields are
// encoded in ascending order, so the parts written one after the other are the body of the
// whole configuration; constant parts can be encoded once and reused.
std::string encode_container_worker_config(std::string_view command, std::span<const MountView> mounts,
                                           std::string_view rest);

}  // namespace tessel::messages
