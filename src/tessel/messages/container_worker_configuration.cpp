#include "tessel/messages/container_worker_configuration.hpp"

#include <utility>

#include "tessel/proto/codec.hpp"

namespace tessel::messages {

std::string encode_container_worker_config(ContainerConfiguration container) {
  return proto::encode_length_delimited(ContainerWorkerConfiguration{std::move(container)});
}

}  // namespace tessel::messages
