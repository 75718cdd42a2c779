#pragma once

// One line of text per generated configuration element, with its worker configuration
// decoded, so that the case tables read as the node tables they check.

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessel/messages/configuration_element.hpp"
#include "tessel/messages/container_worker_configuration.hpp"
#include "tessel/messages/static_content_configuration.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/proto/debug_text.hpp"
#include "tessel/util/debug_quote.hpp"

namespace tessel::testing {

using messages::ComputeNodeBranch;
using messages::ConfigurationElement;

// Decodes a branch's `config` as M and checks that it holds nothing that M does not
// write back (unknown fields, trailing bytes).
template <class M>
M decode_config(const std::string& config) {
  const M decoded = proto::decode_length_delimited<M>(config);
  if (proto::encode_length_delimited(decoded) != config) throw std::runtime_error("config holds more than its message");
  return decoded;
}

// Fixed texts by the name they are shown under, such as a resource path.
using KnownTexts = std::vector<std::pair<std::string, std::string_view>>;

// Contents longer than this are shown by their size unless they are a known text.
inline constexpr std::size_t shown_content_size = 240;

inline std::string content_text(const std::string& content, const KnownTexts& known) {
  for (const auto& [name, text] : known) {
    if (content == text) return "[" + name + "]";
  }
  if (content.size() > shown_content_size) return fmt::format("<{} bytes>", content.size());
  return util::debug_quoted(content);
}

inline std::string container_text(const messages::ContainerConfiguration& c) {
  std::string text = fmt::format("logs {}{}: {}", c.include_logs_on_error ? "E" : "-",
                                 c.include_logs_on_success ? "S" : "-", fmt::join(c.command, " "));
  std::vector<std::string> mounts;
  for (const auto& m : c.mounts) mounts.push_back(m.path + "=" + m.dependency);
  text += fmt::format(" | mounts {}", fmt::join(mounts, ", "));
  if (c.output_path != "/output") text += " | output " + c.output_path;
  if (c.minimum_container_memory_size) text += fmt::format(" | memory {}", *c.minimum_container_memory_size);
  if (c.extra_chunk_cache_size_to_available_memory_ratio) {
    text += fmt::format(" | ratio {}", *c.extra_chunk_cache_size_to_available_memory_ratio);
  }
  if (c.extra_settings) text += " | extra " + proto::debug_text(*c.extra_settings);
  return text;
}

// "id static spec@protocol: content" or "id container spec@protocol logs ..: command |
// mounts .. | deps ..", with " as NAME" after the id when the compute node is named
// otherwise, and any departure from a plain branch node spelt out.
inline std::string element_text(const ConfigurationElement& element, const KnownTexts& known) {
  const auto* node = std::get_if<messages::ComputeNode>(&element.element);
  if (node == nullptr) return element.id + " (not a compute node)";
  const auto* branch = std::get_if<ComputeNodeBranch>(&node->node);
  if (branch == nullptr) return element.id + " (not a branch)";
  std::string text = element.id;
  if (node->node_name != element.id) text += " as " + node->node_name;
  if (node->rate_limiting) text += " rate-limited";
  const std::string protocol = branch->protocol ? std::to_string(branch->protocol->version) : "none";
  if (branch->output_format == messages::ComputeNodeOutputFormat::Raw) {
    text += fmt::format(" static {}@{}: ", branch->attestation_specification_id, protocol);
    const auto config = decode_config<messages::StaticContentConfiguration>(branch->config);
    const auto* content = std::get_if<messages::StaticContent>(&config.configuration);
    text += content ? content_text(content->content, known) : "(no content)";
  } else {
    text += fmt::format(" container {}@{} ", branch->attestation_specification_id, protocol);
    const auto config = decode_config<messages::ContainerWorkerConfiguration>(branch->config);
    text += config.container ? container_text(*config.container) : "(no container)";
  }
  if (!branch->dependencies.empty()) text += fmt::format(" | deps {}", fmt::join(branch->dependencies, ", "));
  return text;
}

inline std::vector<std::string> element_texts(const std::vector<ConfigurationElement>& elements,
                                              const KnownTexts& known) {
  std::vector<std::string> texts;
  for (const auto& element : elements) texts.push_back(element_text(element, known));
  return texts;
}

// The static content of the element with id `id`, or "(absent)".
inline std::string static_content(const std::vector<ConfigurationElement>& elements, const std::string& id) {
  for (const auto& element : elements) {
    if (element.id != id) continue;
    const auto& branch = std::get<ComputeNodeBranch>(std::get<messages::ComputeNode>(element.element).node);
    const auto config = decode_config<messages::StaticContentConfiguration>(branch.config);
    return std::get<messages::StaticContent>(config.configuration).content;
  }
  return "(absent)";
}

}  // namespace tessel::testing
