/*
 * Models a node whose data comes from a dataset, together with its JSON form. A leaf holds a kind,
 * raw or table; a table holds its columns and one validation node. Each struct is paired with a
 * constexpr `describe` overload that ties JSON keys to member pointers. The defaulted comparisons
 * pick up a new member by themselves, but its `describe` must be extended by hand.
 */
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tessel/data_science/nodes/column_data_format.hpp"
#include "tessel/json/describe.hpp"
#include "tessel/validation/validation_config.hpp"

// The dataset leaf of every node family: a raw file or a table with its validation.
namespace tessel::data_science {

// A dataset of any form. Read from any object (its keys skipped) or an empty array.
struct RawLeafNode {
  bool operator==(const RawLeafNode&) const = default;
};

constexpr auto describe(json::Type<RawLeafNode>) { return json::record("RawLeafNode"); }

struct TableLeafNodeColumnV2 {
  std::string name;
  ColumnDataFormat data_format;
  validation::ColumnValidationV0 validation;

  bool operator==(const TableLeafNodeColumnV2&) const = default;
};

constexpr auto describe(json::Type<TableLeafNodeColumnV2>) {
  using T = TableLeafNodeColumnV2;
  return json::record("TableLeafNodeColumnV2", json::field("name", &T::name),
                      json::field("dataFormat", &T::data_format), json::field("validation", &T::validation));
}

struct ValidationNodeV2 {
  std::string static_content_specification_id;
  std::string python_specification_id;
  validation::TableValidationV0 validation;
  // Three states: absent, false and true. Equality keeps absent apart from an explicit false, so a
  // node without the key does not equal one that says false.
  std::optional<bool> drop_invalid_rows;  // left out when absent, never written as null

  bool operator==(const ValidationNodeV2&) const = default;
};

constexpr auto describe(json::Type<ValidationNodeV2>) {
  using T = ValidationNodeV2;
  return json::record(
      "ValidationNodeV2", json::field("staticContentSpecificationId", &T::static_content_specification_id),
      json::field("pythonSpecificationId", &T::python_specification_id), json::field("validation", &T::validation),
      json::field("dropInvalidRows", &T::drop_invalid_rows, json::omit_if_absent));
}

struct TableLeafNodeV2 {
  std::vector<TableLeafNodeColumnV2> columns;
  ValidationNodeV2 validation_node;

  bool operator==(const TableLeafNodeV2&) const = default;
};

constexpr auto describe(json::Type<TableLeafNodeV2>) {
  using T = TableLeafNodeV2;
  return json::record("TableLeafNodeV2", json::field("columns", &T::columns),
                      json::field("validationNode", &T::validation_node));
}

// Raw comes first, so a default-constructed kind holds RawLeafNode.
struct LeafNodeKindV2 : std::variant<RawLeafNode, TableLeafNodeV2> {
  using variant::variant;
};

constexpr auto describe(json::Type<LeafNodeKindV2>) {
  // Tags pair with the variant's alternatives by position: "raw" with index 0, "table" with index
  // 1. Reorder both lists together. A raw leaf reads as {"raw": {}}.
  return json::externally_tagged("LeafNodeKindV2", json::newtype_variant("raw"), json::newtype_variant("table"));
}

struct LeafNodeV2 {
  // The initializer serves nodes built in code; the description does not mark the key
  // json::defaulted.
  bool is_required = false;
  LeafNodeKindV2 kind;

  bool operator==(const LeafNodeV2&) const = default;
};

constexpr auto describe(json::Type<LeafNodeV2>) {
  using T = LeafNodeV2;
  return json::record("LeafNodeV2", json::field("isRequired", &T::is_required), json::field("kind", &T::kind));
}

}  // namespace tessel::data_science
