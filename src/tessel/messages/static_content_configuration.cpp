#include "tessel/messages/static_content_configuration.hpp"

#include <utility>

#include "tessel/proto/codec.hpp"

namespace tessel::messages {

std::string encode_static_content_config(std::string content) {
  StaticContentConfiguration configuration;
  configuration.configuration = StaticContent{std::move(content)};
  return proto::encode_length_delimited(configuration);
}

}  // namespace tessel::messages
