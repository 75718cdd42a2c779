/*
 * Covers the requirement flag, a name with typed details, from its JSON form through matching to
 * the lookups in the optional and required lists. Reading is strict about the record and lenient
 * about the details: details of an unfamiliar shape become unknown and are written as null.
 * Matching then treats unknown details as equal to nothing, and the list lookups follow the same
 * rule. Table rows hold either the rewritten JSON or the error text, since round_trip gives one or
 * the other.
 */
#include "tessel/feature/requirement_flag.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../support/json_cases.hpp"

namespace {

using namespace tessel::feature;
using tessel::testing::round_trip;

struct FlagCase {
  std::string text;
  std::string expected;
};

// Inserts details as raw JSON without quoting or checking, so callers can pass malformed text as
// well. The inserted part starts at column 23 of the result, which the column in an expected error
// has to allow for.
std::string flag_with_details(const std::string& details) { return R"({"name":"X","details":)" + details + "}"; }

TEST(RequirementFlagJson, KnownDetailsReadInEveryFormAndWriteTagThenValue) {
  // The tag may come after the value, as a number (1 for DATASET, 2 for PROPERTY) or first in a
  // two-element array. Whichever form was read, the output has the tag by name and a value only
  // for PROPERTY; a null value or an extra key is dropped.
  const FlagCase cases[] = {
      {flag_with_details(R"({"value":"v","type":"PROPERTY"})"),
       flag_with_details(R"({"type":"PROPERTY","value":"v"})")},
      {flag_with_details(R"({"type":"DATASET","value":null})"), flag_with_details(R"({"type":"DATASET"})")},
      {flag_with_details(R"({"type":"SUPPORTED","extra":{"a":[1]}})"), flag_with_details(R"({"type":"SUPPORTED"})")},
      {flag_with_details(R"({"type":2,"value":"x"})"), flag_with_details(R"({"type":"PROPERTY","value":"x"})")},
      {flag_with_details(R"({"type":1})"), flag_with_details(R"({"type":"DATASET"})")},
      {flag_with_details(R"(["PROPERTY","x"])"), flag_with_details(R"({"type":"PROPERTY","value":"x"})")},
      {flag_with_details(R"(["SUPPORTED",null])"), flag_with_details(R"({"type":"SUPPORTED"})")},
      {R"({"details":{"type":"DATASET"},"other":1,"name":"MATCHING_DATA"})",
       R"({"name":"MATCHING_DATA","details":{"type":"DATASET"}})"},
      {R"(["MATCHING_DATA",{"type":"DATASET"}])", R"({"name":"MATCHING_DATA","details":{"type":"DATASET"}})"},
  };
  for (const FlagCase& c : cases) EXPECT_EQ(round_trip<RequirementFlag>(c.text), c.expected) << c.text;
}

TEST(RequirementFlagJson, UnreadableDetailsBecomeUnknownAndWriteAsNull) {
  const std::string unknown = flag_with_details("null");
  // Each of these is valid JSON that fits no known kind, so the flag survives with its name and
  // loses only its details. The limits are narrow: DATASET accepts a null value but not 1, the
  // array form needs exactly two elements, tag names are case-sensitive, and the number 3 is past
  // the known tags.
  for (const char* details : {
           R"(null)",
           R"({"type":"DATASET","value":1})",
           R"({"type":"dataset"})",
           R"({"type":"PROPERTY"})",
           R"({"type":"PROPERTY","value":7})",
           R"("DATASET")",
           R"({})",
           R"(["DATASET"])",
           R"(["DATASET",null,1])",
           R"({"type":"PROPERTY","value":"a","value":"b"})",
           R"({"type":"DATASET","type":"DATASET"})",
           R"({"type":3})",
           R"({"type":"OTHER_KIND","value":{"nested":[true]}})",
           R"(5)",
           R"([])",
       }) {
    EXPECT_EQ(round_trip<RequirementFlag>(flag_with_details(details)), unknown) << details;
  }
}

TEST(RequirementFlagJson, TheRecordItselfMustRead) {
  // A null "details" is accepted elsewhere, but a missing key is an error, so absence and unknown
  // stay distinct. In the last row the stray bracket is the fourth character of the details, 23 +
  // 3 = column 26; broken syntax is not softened to unknown.
  const FlagCase cases[] = {
      {R"({"name":"X"})", "missing field `details` at line 1 column 12"},
      {R"({"details":null})", "missing field `name` at line 1 column 16"},
      {R"({"name":"X","name":"Y","details":null})", "duplicate field `name` at line 1 column 18"},
      {R"({"name":"X","details":null,"details":null})", "duplicate field `details` at line 1 column 36"},
      {R"({"name":1,"details":null})", "invalid type: integer `1`, expected a string at line 1 column 9"},
      {R"(["X"])", "invalid length 1, expected struct RequirementFlag with 2 elements at line 1 column 5"},
      {R"("X")", "invalid type: string \"X\", expected struct RequirementFlag at line 1 column 3"},
      // A syntax error inside the details still fails the document.
      {flag_with_details("[1,]"), "trailing comma at line 1 column 26"},
  };
  for (const FlagCase& c : cases) EXPECT_EQ(round_trip<RequirementFlag>(c.text), c.expected) << c.text;
}

TEST(RequirementsJson, BothListsAreRequiredAndWrittenInOrder) {
  // Here "required" must be present, unlike in ConsumerRequirements, where it may be left out.
  // Equal flags in a list are kept rather than merged. Unreadable details inside a list turn to
  // null, but an entry without the key fails the whole document.
  const FlagCase cases[] = {
      {R"({"required":[],"optional":[]})", R"({"optional":[],"required":[]})"},
      {R"({"optional":[{"name":"A","details":{"type":"SUPPORTED"}},{"name":"A","details":{"type":"SUPPORTED"}}],)"
       R"("required":[{"name":"B","details":"?"}],"x":null})",
       R"({"optional":[{"name":"A","details":{"type":"SUPPORTED"}},{"name":"A","details":{"type":"SUPPORTED"}}],)"
       R"("required":[{"name":"B","details":null}]})"},
      {R"([[],[{"name":"B","details":{"type":"DATASET"}}]])",
       R"({"optional":[],"required":[{"name":"B","details":{"type":"DATASET"}}]})"},
      {R"({"optional":[]})", "missing field `required` at line 1 column 15"},
      {R"({"optional":[],"required":[],"optional":[]})", "duplicate field `optional` at line 1 column 39"},
      {R"([[]])", "invalid length 1, expected struct Requirements with 2 elements at line 1 column 4"},
      {R"({"optional":[{"name":"A"}],"required":[]})", "missing field `details` at line 1 column 25"},
      {R"(null)", "invalid type: null, expected struct Requirements at line 1 column 4"},
  };
  for (const FlagCase& c : cases) EXPECT_EQ(round_trip<Requirements>(c.text), c.expected) << c.text;
}

// Builds the state that unreadable details leave behind, without going through JSON.
RequirementFlag unknown_flag(std::string name) { return {std::move(name), {}}; }

TEST(RequirementFlagMatching, NamesAndKnownDetailsMustBeEqual) {
  struct MatchCase {
    RequirementFlag a;
    RequirementFlag b;
    bool match;
  };
  // Names and property values are compared exactly: a change of case or a trailing space is enough
  // to differ. The kind counts too, so a dataset flag does not match a supported flag of the same
  // name. Two unknown flags do not match even when they are identical, so matching is not the same
  // as equality.
  const MatchCase cases[] = {
      {new_dataset_requirement_flag("MATCHING_DATA"), new_dataset_requirement_flag("MATCHING_DATA"), true},
      {new_supported_requirement_flag("DROP_INVALID_ROWS"), new_supported_requirement_flag("DROP_INVALID_ROWS"), true},
      {new_dataset_requirement_flag("MATCHING_DATA"), new_supported_requirement_flag("MATCHING_DATA"), false},
      {new_dataset_requirement_flag("MATCHING_DATA"), new_dataset_requirement_flag("matching_data"), false},
      {new_dataset_requirement_flag("MATCHING_DATA"), new_dataset_requirement_flag("MATCHING_DATA "), false},
      {unknown_flag("MATCHING_DATA"), unknown_flag("MATCHING_DATA"), false},
      {unknown_flag("MATCHING_DATA"), new_dataset_requirement_flag("MATCHING_DATA"), false},
      {new_property_requirement_flag("MATCHING_DATA_USER_ID_FORMAT", "EMAIL"),
       new_property_requirement_flag("MATCHING_DATA_USER_ID_FORMAT", "EMAIL"), true},
      {new_property_requirement_flag("MATCHING_DATA_USER_ID_FORMAT", "EMAIL"),
       new_property_requirement_flag("MATCHING_DATA_USER_ID_FORMAT", "email"), false},
      {new_property_requirement_flag("P", ""), new_dataset_requirement_flag("P"), false},
      // Names with an embedded zero byte compare over their whole length.
      {new_dataset_requirement_flag(std::string("A\0B", 3)), new_dataset_requirement_flag(std::string("A\0C", 3)),
       false},
  };
  for (const MatchCase& c : cases) {
    // Both orders are tested because the result must not depend on which side is the requirement
    // and which is the provided flag.
    EXPECT_EQ(requirement_flags_match(c.a, c.b), c.match) << c.a.name << " / " << c.b.name;
    EXPECT_EQ(requirement_flags_match(c.b, c.a), c.match) << c.b.name << " / " << c.a.name;
  }
}

TEST(RequirementFlagBuilders, MatchingIdFlagsCarryTheJsonNames) {
  // Compared as JSON text, which pins the spelling of the name and value that other readers of the
  // document see.
  EXPECT_EQ(tessel::json::write(matching_id_format_requirement_flag(FormatType::PhoneNumberE164)),
            R"({"name":"MATCHING_DATA_USER_ID_FORMAT","details":{"type":"PROPERTY","value":"PHONE_NUMBER_E164"}})");
  EXPECT_EQ(matching_id_format_requirement_flag(FormatType::Email),
            new_property_requirement_flag("MATCHING_DATA_USER_ID_FORMAT", "EMAIL"));
  // No algorithm is a value of its own, "UNHASHED", not a missing property, so a requirement for
  // unhashed ids can be matched like any other.
  EXPECT_EQ(matching_id_hashing_requirement_flag(std::nullopt),
            new_property_requirement_flag("MATCHING_DATA_USER_ID_HASHING_ALGORITHM", "UNHASHED"));
  EXPECT_EQ(matching_id_hashing_requirement_flag(HashingAlgorithm::Sha256Hex),
            new_property_requirement_flag("MATCHING_DATA_USER_ID_HASHING_ALGORITHM", "SHA256_HEX"));
  EXPECT_EQ(tessel::json::write(new_supported_requirement_flag("MULTIPLE_MATCHING_ID")),
            R"({"name":"MULTIPLE_MATCHING_ID","details":{"type":"SUPPORTED"}})");
}

TEST(RequirementsListTests, EachTestLooksAtItsOwnList) {
  // A and B each sit in one list only, so a lookup in the wrong list gives a wrong answer below. U
  // is there to show that presence alone is not enough.
  const Requirements requirements{.optional = {new_dataset_requirement_flag("A"), unknown_flag("U")},
                                  .required = {new_dataset_requirement_flag("B")}};
  const auto a = new_dataset_requirement_flag("A");
  const auto b = new_dataset_requirement_flag("B");
  EXPECT_TRUE(requirements_optional_contains_flag(requirements, a));
  EXPECT_FALSE(requirements_required_contains_flag(requirements, a));
  EXPECT_FALSE(requirements_optional_contains_flag(requirements, b));
  EXPECT_TRUE(requirements_required_contains_flag(requirements, b));
  EXPECT_TRUE(requirements_contain_flag(requirements, a));
  EXPECT_TRUE(requirements_contain_flag(requirements, b));
  // The name A is in the optional list, but as a dataset flag; the differing kind prevents a
  // match.
  EXPECT_FALSE(requirements_contain_flag(requirements, new_supported_requirement_flag("A")));
  // U is in the optional list with these very details, yet it is not found, because lookups use
  // the matching rule and unknown details match nothing.
  EXPECT_FALSE(requirements_contain_flag(requirements, unknown_flag("U")));

  // With both lists empty, every lookup answers false rather than failing.
  const Requirements empty;
  EXPECT_FALSE(requirements_optional_contains_flag(empty, a));
  EXPECT_FALSE(requirements_required_contains_flag(empty, a));
  EXPECT_FALSE(requirements_contain_flag(empty, a));
}

}  // namespace
