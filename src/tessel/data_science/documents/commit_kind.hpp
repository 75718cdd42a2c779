/*
 * Defines what a commit adds to a room, one computation node with its analysts and enclave
 * specifications, and how that is read and written as JSON. F is a node family rather than a
 * document version, so versions of one family share these types through FamilyCommit.
 */
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "tessel/data_science/documents/participant.hpp"
#include "tessel/data_science/nodes/node.hpp"
#include "tessel/json/describe.hpp"
#include "tessel/versioned/numbered_name.hpp"

// What a commit does, per node family F: it adds one computation node.
namespace tessel::data_science {

template <int F>
struct AddComputationCommit {
  Node<F> node;
  std::vector<std::string> analysts;  // users who become analysts of the new node
  // Decoded before the node is compiled, since compiling the node is given the context's
  // specifications.
  std::vector<EnclaveSpecification> enclave_specifications;

  bool operator==(const AddComputationCommit&) const = default;
};

template <int F>
inline constexpr auto add_computation_commit_name = versioned::numbered_name<F>("AddComputationCommitV");

template <int F>
constexpr auto describe(json::Type<AddComputationCommit<F>>) {
  using T = AddComputationCommit<F>;
  return json::record(add_computation_commit_name<F>.view(), json::field("node", &T::node),
                      json::field("analysts", &T::analysts),
                      json::field("enclaveSpecifications", &T::enclave_specifications));
}

// With a single alternative, compile_commit takes std::get<0> unchecked; a second kind would have
// to be handled there.
template <int F>
struct CommitKind : std::variant<AddComputationCommit<F>> {
  using Base = std::variant<AddComputationCommit<F>>;
  using Base::Base;
};

template <int F>
inline constexpr auto commit_kind_name = versioned::numbered_name<F>("DataScienceCommitKindV");

template <int F>
constexpr auto describe(json::Type<CommitKind<F>>) {
  // Variant names follow the order of the alternatives, giving {"addComputation": {...}}.
  return json::externally_tagged(commit_kind_name<F>.view(), json::newtype_variant("addComputation"));
}

using AddComputationCommitV2 = AddComputationCommit<2>;
using AddComputationCommitV6 = AddComputationCommit<6>;
using AddComputationCommitV9 = AddComputationCommit<9>;
using CommitKindV2 = CommitKind<2>;
using CommitKindV6 = CommitKind<6>;
using CommitKindV9 = CommitKind<9>;

}  // namespace tessel::data_science
