/*
 * Exercises a four-version family along two paths: JSON, which handles versions whether or not
 * they are built, and visiting, which accepts only those listed in Built. A Family holds one
 * Record<V>, and the describe overloads give the JSON layer its version tag and the record's
 * single field. A version outside Built can therefore be read and written, and is refused with a
 * CompileError only when visited or compiled.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tessel/json/json.hpp"
#include "tessel/versioned/built_versions.hpp"
#include "tessel/versioned/compile_built.hpp"
#include "tessel/versioned/versions.hpp"

namespace tessel {
namespace {

// A family of four versions, v0 to v3, of which this "build" compiles v1 and v2.
template <int V>
struct Record {
  int value = 0;
  bool operator==(const Record&) const = default;
};

template <int V>
inline constexpr auto record_name = versioned::numbered_name<V>("RecordV");

template <int V>
constexpr auto describe(json::Type<Record<V>>) {
  return json::record(record_name<V>.view(), json::field("value", &Record<V>::value));
}

struct Family : versioned::Versions<0, 3, Record> {
  using Versions::Versions;
};

constexpr auto describe(json::Type<Family>) { return versioned::tagged_by_version<Family>("Family"); }

using Built = versioned::BuiltVersions<1, 2>;

TEST(VersionedDocument, ReadsAndWritesEachVersionUnderItsTag) {
  // Both versions lie outside Built, so the round trip shows that JSON does not depend on the
  // built list.
  for (const std::string text : {R"({"v0":{"value":7}})", R"({"v3":{"value":7}})"}) {
    const auto family = json::read<Family>(text);
    // Index 3 is the digit of the tag, after the brace, the quote and the v, so '3' - '0' gives 3.
    EXPECT_EQ(family.version(), text[3] - '0');
    EXPECT_EQ(json::write(family), text);
  }
  EXPECT_EQ(json::read<Family>(R"({"v3":{"value":1}})"), Family(Record<3>{1}));
}

TEST(VersionedDocument, RefusesATagOutsideTheFamily) {
  try {
    json::read<Family>(R"({"v4":{"value":1}})");
    FAIL();
  } catch (const json::ReadError& error) {
    EXPECT_EQ(error.reason(), "unknown variant `v4`, expected one of `v0`, `v1`, `v2`, `v3`");
  }
}

// The visitor is instantiated for the built versions only: another would not compile.
int built_value(const Family& family) {
  // The result encodes both the version chosen and the payload: Record<2>{5} gives 2 * 100 + 5 =
  // 205.
  return versioned::visit_built<Built>(family, []<int V>(const Record<V>& record) {
    static_assert(V == 1 || V == 2);
    return V * 100 + record.value;
  });
}

TEST(VersionedDocument, VisitsABuiltVersionAndRefusesTheOthers) {
  EXPECT_EQ(built_value(Record<1>{5}), 105);
  EXPECT_EQ(built_value(Record<2>{5}), 205);
  for (const Family& unbuilt : {Family(Record<0>{}), Family(Record<3>{})}) {
    try {
      built_value(unbuilt);
      FAIL();
    } catch (const CompileError& error) {
      EXPECT_STREQ(error.what(), "not available in this build");
    }
  }
}

TEST(VersionedDocument, VisitMovesOutOfAnRvalue) {
  Family family(Record<2>{9});
  // Record<V>&& cannot bind to an lvalue, so this compiles only if the visit passes the record on
  // as an rvalue. The fixed Record<2> result gives both instantiations one return type.
  const Record<2> taken = versioned::visit_built<Built>(
      std::move(family), []<int V>(Record<V>&& record) { return Record<2>{record.value}; });
  EXPECT_EQ(taken.value, 9);
}

// A DCR's "compute" entry: empty when the compute is unknown.
struct FamilyOrUnknown {
  std::optional<Family> known;
};

template <class Compiled>
std::string compile(const FamilyOrUnknown& compute) {
  return versioned::compile_known_compute<std::string, Compiled>(
      compute, "unknown compute",
      []<int V>(const Record<V>& record) { return std::to_string(V * 100 + record.value); });
}

TEST(VersionedDocument, CompileRefusesAnUnknownComputeThenAnUnbuiltVersion) {
  EXPECT_EQ(compile<Built>({Family(Record<2>{5})}), "205");
  // Returns the error text, or "compiled" when nothing is thrown, so a missing refusal shows up as
  // a string mismatch.
  const auto refusal = [](auto compile_it) {
    try {
      compile_it();
      return std::string("compiled");
    } catch (const CompileError& error) {
      return std::string(error.what());
    }
  };
  EXPECT_EQ(refusal([] { compile<Built>({}); }), "unknown compute");
  EXPECT_EQ(refusal([] { compile<Built>({Family(Record<3>{})}); }), "not available in this build");
  // With no versions built, an empty compute still reports itself as unknown, so that check takes
  // precedence over availability.
  EXPECT_EQ(refusal([] { compile<versioned::BuiltVersions<>>({}); }), "unknown compute");
  EXPECT_EQ(refusal([] { compile<versioned::BuiltVersions<>>({Family(Record<1>{})}); }), "not available in this build");
}

}  // namespace
}  // namespace tessel
