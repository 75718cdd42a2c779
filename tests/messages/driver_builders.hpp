#pragma once

#include <cstddef>
#include <optional>
#include <utility>

#include "tessel/messages/gcg_request.hpp"
#include "tessel/messages/gcg_response.hpp"

// Short ways to build the driver messages of the case tables.
namespace tessel::test {

using namespace tessel::messages;

template <class Member>
GcgRequest request(Member member, std::optional<UserAuth> user_auth = std::nullopt) {
  GcgRequest r{.user_auth = std::move(user_auth)};
  r.gcg_request = std::move(member);
  return r;
}

// The response holding member I of gcg_response (gcg_response_member), built from `value`.
template <std::size_t I, class... Value>
GcgResponse response(Value... value) {
  GcgResponse r;
  r.gcg_response.emplace<I>(std::move(value)...);
  return r;
}

}  // namespace tessel::test
