#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tessel/proto/codec.hpp"
#include "tessel/proto/debug_text.hpp"
#include "tessel/proto/view_decode.hpp"
#include "tessel/proto/view_equal.hpp"

// Decoding into a view against decoding into the message struct: both succeed, the view equals the message and has
// its debug texts, or both fail with the same description and path.
namespace tessel::test {

// Empty where the two decodes of `input` agree, else how they differ.
template <proto::Message M>
std::string view_disagreement(std::string_view input) {
  std::optional<M> owned;
  std::optional<proto::DecodeError> owned_error;
  try {
    owned = proto::decode_length_delimited<M>(input);
  } catch (const proto::DecodeError& error) {
    owned_error = error;
  }
  proto::Arena arena(64);
  try {
    const proto::View<M>& view = proto::decode_view<M>(input, arena);
    if (owned_error) return "only the message failed: " + owned_error->long_form();
    if (!proto::equal(view, *owned)) return "the view differs from the message";
    if (proto::debug_text(view) != proto::debug_text(*owned)) return "the view's debug text differs";
    if (proto::pretty_debug_text(view) != proto::pretty_debug_text(*owned)) return "the view's pretty text differs";
  } catch (const proto::DecodeError& error) {
    if (!owned_error) return "only the view failed: " + error.long_form();
    if (error.long_form() != owned_error->long_form()) {
      return "the view failed with " + error.long_form() + ", the message with " + owned_error->long_form();
    }
  }
  return {};
}

}  // namespace tessel::test
