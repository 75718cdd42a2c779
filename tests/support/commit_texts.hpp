#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tessel/error.hpp"
#include "tessel/messages/configuration_commit.hpp"

// Compile results as short texts for test expectations: the message of a failure, and the
// modifications of a compiled commit.
namespace tessel::test {

// The message of the `Failure` that `body` throws; "no error" when it returns.
template <class Failure = Error>
std::string message_of(auto&& body) {
  try {
    body();
  } catch (const Failure& error) {
    return error.message();
  }
  return "no error";
}

// The element that `modification` adds or changes.
inline const messages::ConfigurationElement& modified_element(const messages::ConfigurationModification& modification) {
  if (const auto* add = std::get_if<messages::AddModification>(&modification.modification)) return *add->element;
  return *std::get<messages::ChangeModification>(modification.modification).element;
}

// "<add> <id>" or "<change> <id>" per modification, in order.
inline std::vector<std::string> modifications(const messages::ConfigurationCommit& commit, std::string_view add = "Add",
                                              std::string_view change = "Change") {
  std::vector<std::string> texts;
  for (const auto& modification : commit.modifications) {
    const bool added = std::holds_alternative<messages::AddModification>(modification.modification);
    texts.push_back(std::string(added ? add : change) + " " + modified_element(modification).id);
  }
  return texts;
}

}  // namespace tessel::test
