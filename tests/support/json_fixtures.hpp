#pragma once

// Document types that exercise every form of the JSON mechanism, shared by the JSON tests
// and the fuzz target.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tessel/feature/enclave_specification.hpp"
#include "tessel/feature/format_type.hpp"
#include "tessel/feature/model_evaluation.hpp"
#include "tessel/json/describe.hpp"
#include "tessel/json/usize.hpp"

namespace fixture {

namespace json = tessel::json;

struct Empty {
  bool operator==(const Empty&) const = default;
};

struct Item {
  std::string name;
  std::optional<std::uint32_t> count;
  bool operator==(const Item&) const = default;
};
constexpr auto describe(json::Type<Item>) {
  return json::record("Item", json::field("name", &Item::name), json::field("count", &Item::count));
}

struct Single {
  std::string only;
  bool operator==(const Single&) const = default;
};
constexpr auto describe(json::Type<Single>) { return json::record("Single", json::field("only", &Single::only)); }

// Every field kind of a record.
struct Record {
  std::string id;
  std::uint32_t port = 0;
  std::optional<std::string> label;
  std::vector<Item> items;
  bool enabled = true;
  std::optional<std::string> note;
  bool operator==(const Record&) const = default;
};
constexpr auto describe(json::Type<Record>) {
  using T = Record;
  return json::record("Record", json::field("id", &T::id), json::field("port", &T::port),
                      json::field("label", &T::label), json::field("items", &T::items),
                      json::field("enabled", &T::enabled, json::defaulted),
                      json::field("note", &T::note, json::omit_if_absent));
}

struct Numbers {
  std::uint8_t u8 = 0;
  std::int32_t i32 = 0;
  std::int64_t i64 = 0;
  std::uint64_t u64 = 0;
  json::Usize size;
  double f64 = 0;
  bool operator==(const Numbers&) const = default;
};
constexpr auto describe(json::Type<Numbers>) {
  using T = Numbers;
  return json::record("Numbers", json::field("u8", &T::u8, json::defaulted),
                      json::field("i32", &T::i32, json::defaulted), json::field("i64", &T::i64, json::defaulted),
                      json::field("u64", &T::u64, json::defaulted), json::field("size", &T::size, json::defaulted),
                      json::field("f64", &T::f64, json::defaulted));
}

enum class Color { Red, Green, Blue };
constexpr auto describe(json::Type<Color>) { return json::unit_enum("Color", "red", "green", "blue"); }

enum class Side { Left, Right };
constexpr auto describe(json::Type<Side>) { return json::unit_enum("Side", "left", "right"); }

// An externally tagged enumeration with every variant kind.
struct Request : std::variant<Item, Item, Empty, Empty> {
  using variant::variant;
};
constexpr auto describe(json::Type<Request>) {
  return json::externally_tagged("Request", json::newtype_variant("v0"), json::struct_variant("publish", "Publish"),
                                 json::unit_variant("ping", "Ping"), json::tuple_variant("raw", "Raw"));
}

// A recursive enumeration.
struct Expression : std::variant<std::vector<Expression>, std::vector<Expression>, std::string> {
  using variant::variant;
};
constexpr auto describe(json::Type<Expression>) {
  return json::externally_tagged("Expression", json::newtype_variant("or"), json::newtype_variant("and"),
                                 json::newtype_variant("has"));
}

struct Advertiser {
  std::string id;
  std::optional<std::string> name;
  bool operator==(const Advertiser&) const = default;
};
constexpr auto describe(json::Type<Advertiser>) {
  return json::record("Advertiser", json::field("id", &Advertiser::id), json::field("name", &Advertiser::name));
}

struct Lookalike {
  std::string id;
  std::uint32_t reach = 0;
  bool operator==(const Lookalike&) const = default;
};
constexpr auto describe(json::Type<Lookalike>) {
  return json::record("Lookalike", json::field("id", &Lookalike::id), json::field("reach", &Lookalike::reach));
}

struct Audience : std::variant<Advertiser, Lookalike> {
  using variant::variant;
};
constexpr auto describe(json::Type<Audience>) {
  return json::internally_tagged("Audience", "kind", json::struct_variant("advertiser", "Advertiser"),
                                 json::struct_variant("lookalike", "Lookalike"));
}

struct FlagValue : std::variant<Empty, Empty, std::string> {
  using variant::variant;
};
constexpr auto describe(json::Type<FlagValue>) {
  return json::adjacently_tagged("FlagValue", "type", "value", json::unit_variant("SUPPORTED", "Supported"),
                                 json::unit_variant("DATASET", "Dataset"), json::newtype_variant("PROPERTY"));
}

struct FlagDetails {
  std::optional<FlagValue> known;
  bool operator==(const FlagDetails&) const = default;
};
constexpr auto describe(json::Type<FlagDetails>) {
  return json::lenient_or_unknown("FlagDetails", &FlagDetails::known);
}

struct Flag {
  std::string name;
  FlagDetails details;
  bool operator==(const Flag&) const = default;
};
constexpr auto describe(json::Type<Flag>) {
  return json::record("Flag", json::field("name", &Flag::name), json::field("details", &Flag::details));
}

struct Compute : std::variant<Item, Lookalike> {
  using variant::variant;
};
constexpr auto describe(json::Type<Compute>) {
  return json::externally_tagged("Compute", json::newtype_variant("v0"), json::newtype_variant("v1"));
}

struct ComputeOrUnknown {
  std::optional<Compute> known;
  bool operator==(const ComputeOrUnknown&) const = default;
};
constexpr auto describe(json::Type<ComputeOrUnknown>) {
  return json::or_unknown("ComputeOrUnknown", &ComputeOrUnknown::known);
}

struct Dcr {
  std::string id;
  ComputeOrUnknown compute;
  bool operator==(const Dcr&) const = default;
};
constexpr auto describe(json::Type<Dcr>) {
  return json::record("Dcr", json::field("id", &Dcr::id), json::field("compute", &Dcr::compute));
}

// Recursion through an owned pointer.
struct Chain {
  std::uint32_t value = 0;
  std::optional<std::unique_ptr<Chain>> next;
};
constexpr auto describe(json::Type<Chain>) {
  return json::record("Chain", json::field("value", &Chain::value), json::field("next", &Chain::next));
}

// One document holding all of the above.
struct Document {
  Record record;
  Numbers numbers;
  std::vector<Color> colors;
  std::vector<Request> requests;
  std::optional<Expression> expression;
  std::vector<Audience> audiences;
  std::vector<Flag> flags;
  std::vector<Dcr> dcrs;
  tessel::feature::EnclaveSpecificationV0 enclave;
  std::optional<tessel::feature::ModelEvaluationConfig> model_evaluation;
  tessel::feature::FormatType format = tessel::feature::FormatType::String;
  std::optional<tessel::feature::HashingAlgorithm> hashing;
  std::optional<std::unique_ptr<Chain>> chain;
};
constexpr auto describe(json::Type<Document>) {
  using T = Document;
  return json::record("Document", json::field("record", &T::record), json::field("numbers", &T::numbers),
                      json::field("colors", &T::colors), json::field("requests", &T::requests),
                      json::field("expression", &T::expression), json::field("audiences", &T::audiences),
                      json::field("flags", &T::flags), json::field("dcrs", &T::dcrs),
                      json::field("enclave", &T::enclave), json::field("modelEvaluation", &T::model_evaluation),
                      json::field("format", &T::format), json::field("hashing", &T::hashing),
                      json::field("chain", &T::chain));
}

}  // namespace fixture
