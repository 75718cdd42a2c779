// The JSON form of every node kind of the three node families, read and written back.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "node_samples.hpp"
#include "tessel/data_science/documents/compiled_documents.hpp"
#include "tessel/data_science/nodes/node.hpp"
#include "tessel/json/json.hpp"

namespace {

namespace ds = tessel::data_science;
namespace json = tessel::json;
using namespace ds_test;

// One input with its single expected result. Success and failure share the second string, so a
// table can mix round trips and rejections.
struct Case {
  std::string text;
  std::string expected;  // the text written back, or the reader's reason
};

// Turns a read into one comparable string: the rewritten JSON if T accepts the text, otherwise the
// reason for refusal. A mismatch therefore shows the actual error or the actual output in the test
// log. An exception other than ReadError passes through and fails the running test.
template <class T>
std::string outcome(std::string_view text) {
  try {
    // Writing the value straight back makes normalisation visible: dropped unknown keys, filled-in
    // defaults, key order and number format all show in the result.
    return json::write(json::read<T>(text));
  } catch (const json::ReadError& error) {
    return error.reason();
  }
}

// Runs a table against one node family. F appears in no parameter type, so it cannot be deduced
// and callers must name it, as in expect_nodes<9>.
template <int F>
void expect_nodes(std::initializer_list<Case> cases) {
  // EXPECT_EQ does not stop at a mismatch, so the remaining cases still run. The family and the
  // input are printed because all cases share this one source line.
  for (const Case& c : cases) EXPECT_EQ(outcome<ds::Node<F>>(c.text), c.expected) << "V" << F << ": " << c.text;
}

// Checks leaf nodes in family 9 only, down through table columns and the validation node.
TEST(DataScienceNode, LeavesAndTheirValidation) {
  // The writer's form of a validation node without dropInvalidRows. It is spliced into both inputs
  // and expected texts below.
  const std::string validation = R"({"staticContentSpecificationId":"c","pythonSpecificationId":"p","validation":{}})";
  // A column in written form, so the table built from it must come back unchanged.
  const std::string column =
      R"({"name":"c","dataFormat":{"isNullable":true,"dataType":"integer"},"validation":{"formatType":"INTEGER","allowNull":true}})";
  const std::string table = R"({"table":{"columns":[)" + column + R"(],"validationNode":)" + validation + "}}";
  // A raw leaf keeps nothing of its content: an object's keys are skipped and an empty array is
  // accepted, both written as {}, while [1] leaves an element unread and fails. A variant object
  // must hold exactly one key, so "raw" followed by "table" fails at the second. Records can also
  // be given as arrays in field order, but then dropInvalidRows needs its place: three elements
  // are refused where an object could omit it. In the long case, lessThan 10 is written as 10.0
  // and the unset bounds appear as null.
  expect_nodes<9>({
      {leaf(R"({"raw":{}})"), leaf(R"({"raw":{}})")},
      {leaf(R"({"raw":{"anything":[1,2]}})"), leaf(R"({"raw":{}})")},
      {leaf(R"({"raw":[]})"), leaf(R"({"raw":{}})")},
      {leaf(R"({"raw":[1]})"), "trailing characters"},
      {leaf(R"("raw")"), "invalid type: unit variant, expected newtype variant"},
      {leaf(R"({"Raw":{}})"), "unknown variant `Raw`, expected `raw` or `table`"},
      {leaf(R"({"raw":{},"table":{}})"), "expected value"},
      {leaf(table), leaf(table)},
      {leaf(R"({"table":{"columns":[],"validationNode":)" + validation + "}}"),
       leaf(R"({"table":{"columns":[],"validationNode":)" + validation + "}}")},
      {leaf(R"({"table":{"columns":[]}})"), "missing field `validationNode`"},
      {leaf(R"({"table":{"columns":[],"validationNode":null}})"),
       "invalid type: null, expected struct ValidationNodeV2"},
      {R"({"id":"l","name":"L","kind":{"leaf":{"kind":{"raw":{}}}}})", "missing field `isRequired`"},
      {R"({"id":"l","name":"L","kind":{"leaf":{"isRequired":null,"kind":{"raw":{}}}}})",
       "invalid type: null, expected a boolean"},
      // dropInvalidRows: absent and null are left out; false and true are written.
      {leaf(
           R"({"table":{"columns":[],"validationNode":{"staticContentSpecificationId":"c","pythonSpecificationId":"p","validation":{},"dropInvalidRows":null}}})"),
       leaf(R"({"table":{"columns":[],"validationNode":)" + validation + "}}")},
      {leaf(R"({"table":{"columns":[],"validationNode":["c","p",{},false]}})"),
       leaf(
           R"({"table":{"columns":[],"validationNode":{"staticContentSpecificationId":"c","pythonSpecificationId":"p","validation":{},"dropInvalidRows":false}}})")},
      {leaf(R"({"table":{"columns":[],"validationNode":["c","p",{}]}})"),
       "invalid length 3, expected struct ValidationNodeV2 with 4 elements"},
      // The column and table rules keep their own forms.
      {leaf(R"({"table":{"columns":[{"name":"c","dataFormat":["true","integer"],"validation":{}}],"validationNode":)" +
            validation + "}}"),
       "invalid type: string \"true\", expected a boolean"},
      {leaf(
           R"({"table":{"columns":[{"name":"c","dataFormat":{"isNullable":true,"dataType":"Integer"},"validation":{}}],"validationNode":)" +
           validation + "}}"),
       "unknown variant `Integer`, expected one of `integer`, `float`, `string`"},
      {leaf(
           R"({"table":{"columns":[{"name":"c","dataFormat":{"isNullable":true,"dataType":{"float":null}},"validation":["c1","EMAIL",false,"SHA256_HEX",{"lessThan":10}]}],"validationNode":{"staticContentSpecificationId":"c","pythonSpecificationId":"p","validation":{"allowEmpty":false,"uniqueness":{"uniqueKeys":[[[0,2]]]},"numRows":{"atMost":5}},"dropInvalidRows":true}}})"),
       leaf(
           R"({"table":{"columns":[{"name":"c","dataFormat":{"isNullable":true,"dataType":"float"},"validation":{"name":"c1","formatType":"EMAIL","allowNull":false,"hashWith":"SHA256_HEX","inRange":{"greaterThanEquals":null,"greaterThan":null,"lessThan":10.0,"lessThanEquals":null}}}],"validationNode":{"staticContentSpecificationId":"c","pythonSpecificationId":"p","validation":{"allowEmpty":false,"uniqueness":{"uniqueKeys":[{"columns":[0,2]}]},"numRows":{"atMost":5}},"dropInvalidRows":true}}})")},
      {leaf(
           R"({"table":{"columns":[{"name":"c","dataFormat":{"isNullable":true,"dataType":"float"},"validation":{"allowNull":true}}],"validationNode":)" +
           validation + "}}"),
       "missing field `formatType`"},
  });
}

// Runs one table through families 2, 6 and 9 to show that the kinds they share read and write
// alike.
TEST(DataScienceNode, SharedComputationKindsInEveryFamily) {
  // Besides round trips, the table fixes which error wins. Errors met while reading a value come
  // before missing-field checks: without an id, the bad "leaf" is reported first, and a repeated
  // id is reported although name and kind are absent too. The positional case nests arrays for the
  // node and the computation record, and is still written as objects.
  const Case cases[] = {
      {computation("sql", sql), computation("sql", sql)},
      {computation("sqlite", sqlite), computation("sqlite", sqlite)},
      {computation("syntheticData", synthetic), computation("syntheticData", synthetic)},
      {computation("s3Sink", s3_sink), computation("s3Sink", s3_sink)},
      {computation("match", match), computation("match", match)},
      {computation("post", post), computation("post", post)},
      // The computation record keeps only its "kind"; without that level the tag is an
      // unknown key.
      {R"({"id":"n","name":"N","kind":{"computation":{"extra":1,"kind":{"post":)" + post + "}}}}",
       computation("post", post)},
      {R"({"id":"n","name":"N","kind":{"computation":{"sql":)" + sql + "}}}", "missing field `kind`"},
      {R"({"id":"n","name":"N","kind":{"leaf":{},"computation":{}}})", "missing field `isRequired`"},
      {R"({"id":"n","name":"N","kind":"leaf"})", "invalid type: unit variant, expected newtype variant"},
      {R"({"name":"N","kind":"leaf"})", "invalid type: unit variant, expected newtype variant"},
      {R"({"name":"N"})", "missing field `id`"},
      {R"({"id":"n","id":"m"})", "duplicate field `id`"},
      {R"(["n","N",{"computation":[{"post":)" + post + "}]}]", computation("post", post)},
      {R"(["n","N"])", ""},  // filled in below with the family's name
  };
  // A lambda with a template parameter lets one table run for several families, with F usable both
  // as a type argument and as a number in the expected message.
  const auto check = [&]<int F>() {
    for (const Case& c : cases) {
      // An empty expectation marks the case whose message depends on the family. For F = 6 it
      // becomes "invalid length 2, expected struct NodeV6 with 3 elements". A new case that truly
      // expects empty text cannot be added to this table.
      const std::string expected =
          c.expected.empty() ? "invalid length 2, expected struct NodeV" + std::to_string(F) + " with 3 elements"
                             : c.expected;
      EXPECT_EQ(outcome<ds::Node<F>>(c.text), expected) << "V" << F << ": " << c.text;
    }
  };
  // F cannot be deduced from an empty parameter list, so the call operator has to be named to pass
  // it.
  check.operator()<2>();
  check.operator()<6>();
  check.operator()<9>();
  // Scripting stays out of the shared table because the language has another form in family 9,
  // where python carries options. These two families take the sample unchanged.
  EXPECT_EQ(outcome<ds::Node<2>>(computation("scripting", scripting_v2)), computation("scripting", scripting_v2));
  EXPECT_EQ(outcome<ds::Node<6>>(computation("scripting", scripting_v2)), computation("scripting", scripting_v2));
}

// Checks which kind names each family accepts, and that a refusal lists the accepted names in a
// fixed order.
TEST(DataScienceNode, EachFamilyKnowsItsOwnKinds) {
  // Each later list extends the one before it, so a kind added to an early family must also be
  // accepted by the later ones for these messages to match.
  const std::string v2_kinds = "one of `sql`, `sqlite`, `scripting`, `syntheticData`, `s3Sink`, `match`, `post`";
  const std::string v6_kinds = v2_kinds + ", `preview`, `importConnector`, `exportConnector`, `datasetSink`";
  const std::string v9_kinds = v6_kinds + ", `environment`";
  // No container settings are given here, and none may appear when the node is written back.
  const std::string environment =
      R"({"kind":{"python":{"staticContentSpecificationId":"c","scriptingSpecificationId":"s","requirementsTxtContent":"pandas"}}})";
  // An empty payload is enough: the name has to be refused before the payload's missing fields can
  // matter, otherwise the message would be about a field.
  for (const std::string_view kind : {"preview", "importConnector", "exportConnector", "datasetSink", "environment"}) {
    EXPECT_EQ(outcome<ds::Node<2>>(computation(kind, "{}")),
              "unknown variant `" + std::string(kind) + "`, expected " + v2_kinds);
  }
  // A complete, valid payload shows that family 6 refuses the kind itself and not its content.
  EXPECT_EQ(outcome<ds::Node<6>>(computation("environment", environment)),
            "unknown variant `environment`, expected " + v6_kinds);
  // The name python is valid one level deeper, inside an environment's own kind, but not as a
  // computation kind. The next check shows that names are matched with their case.
  EXPECT_EQ(outcome<ds::Node<9>>(computation("python", "{}")), "unknown variant `python`, expected " + v9_kinds);
  EXPECT_EQ(outcome<ds::Node<9>>(computation("Sql", "{}")), "unknown variant `Sql`, expected " + v9_kinds);
  // The kinds added with family 6 must stay readable in family 9 with the same written form. The
  // connectors are left to their own test, since their accepted variants differ between the two
  // families.
  for (const auto& [kind, payload] : {std::pair{"preview", preview}, std::pair{"datasetSink", dataset_sink}}) {
    EXPECT_EQ(outcome<ds::Node<6>>(computation(kind, payload)), computation(kind, payload));
    EXPECT_EQ(outcome<ds::Node<9>>(computation(kind, payload)), computation(kind, payload));
  }
  EXPECT_EQ(outcome<ds::Node<9>>(computation("environment", environment)), computation("environment", environment));
}

// Checks the sql and sqlite payloads: optional filter, signed row count, positional form and
// nested dependencies.
TEST(DataScienceNode, SqlNodes) {
  // The filter is raw JSON, so a caller can pass an object, null or something malformed. The other
  // fields match the written form, leaving the filter as the only possible difference.
  const auto sql_with = [](std::string_view filter) {
    return computation("sql", R"({"specificationId":"s","statement":"SELECT 1","privacyFilter":)" +
                                  std::string(filter) + R"(,"dependencies":[]})");
  };
  // A missing privacyFilter is written as null. The row count is a signed 64-bit integer:
  // 9223372036854775807 (2^63 - 1) passes, one more is out of range, and 10.0 is refused even
  // though it is whole. In array form position decides the meaning: in ["s","SELECT 1",[]] the
  // third element is taken as the filter, so the empty array fails as a filter with length 0
  // instead of counting as dependencies. Null does not stand for an empty dependency list.
  expect_nodes<9>({
      {computation("sql", R"({"dependencies":[],"statement":"SELECT 1","specificationId":"s"})"),
       computation("sql", sql)},
      {sql_with(R"({"minimumRowsCount":-5,"extra":true})"), sql_with(R"({"minimumRowsCount":-5})")},
      {sql_with(R"({"minimumRowsCount":9223372036854775807})"),
       sql_with(R"({"minimumRowsCount":9223372036854775807})")},
      {sql_with(R"({"minimumRowsCount":9223372036854775808})"),
       "invalid value: integer `9223372036854775808`, expected i64"},
      {sql_with(R"({"minimumRowsCount":10.0})"), "invalid type: floating point `10.0`, expected i64"},
      {sql_with(R"({"minimumRowsCount":"10"})"), "invalid type: string \"10\", expected i64"},
      {sql_with("{}"), "missing field `minimumRowsCount`"},
      {computation("sql", R"(["s","SELECT 1",null,[]])"), computation("sql", sql)},
      {computation("sql", R"(["s","SELECT 1",[]])"),
       "invalid length 0, expected struct SqlNodePrivacyFilter with 1 element"},
      {computation("sql", R"({"specificationId":"s","statement":"a","statement":"b"})"), "duplicate field `statement`"},
      {computation("sql", R"({"specificationId":"s","statement":"a","dependencies":null})"),
       "invalid type: null, expected a sequence"},
      {computation(
           "sqlite",
           R"({"staticContentSpecificationId":"c","sqliteSpecificationId":"s","statement":"x","dependencies":[{"nodeId":"l","x":1,"tableName":"t"}],"enableLogsOnError":true})"),
       "missing field `enableLogsOnSuccess`"},
      {computation(
           "sqlite",
           R"({"staticContentSpecificationId":"c","sqliteSpecificationId":"s","statement":"SELECT 1","dependencies":[{"nodeId":"l","x":1,"tableName":"t"}],"enableLogsOnError":true,"enableLogsOnSuccess":false})"),
       computation("sqlite", sqlite)},
  });
}

// Compares the scripting language forms of families 6 and 9, then the container settings and the
// environment node that come with family 9.
TEST(DataScienceNode, ScriptingAndEnvironmentNodes) {
  // The language is a JSON value, quotes included. The rest is appended just before the closing
  // brace, so it must be empty or begin with a comma.
  const auto scripting = [](std::string_view language, std::string_view rest = "") {
    return computation(
        "scripting",
        R"({"staticContentSpecificationId":"c","scriptingSpecificationId":"s","scriptingLanguage":)" +
            std::string(language) +
            R"(,"output":"/o","mainScript":{"name":"m","content":"x"},"additionalScripts":[],"dependencies":[],"enableLogsOnError":false,"enableLogsOnSuccess":true)" +
            std::string(rest) + "}");
  };
  // The written form of python in family 9. The unset environment id appears as null, while unset
  // container settings are left out altogether.
  const std::string python = R"({"python":{"customVirtualEnvironmentId":null}})";
  // In family 6 both languages are plain names. The object form with a null value is accepted too,
  // but comes back as the bare string. Container settings given as null leave no trace in the
  // output.
  expect_nodes<6>({
      {scripting(R"({"r":null})"), scripting(R"("r")")},
      {scripting(R"("python")"), scripting(R"("python")")},
      {scripting(R"("R")"), "unknown variant `R`, expected `python` or `r`"},
      {scripting(R"("Python")"), "unknown variant `Python`, expected `python` or `r`"},
      {scripting(R"("r")", R"(,"minimumContainerMemorySize":null,"extraChunkCacheSizeToAvailableMemoryRatio":null)"),
       scripting(R"("r")")},
  });
  // Here python needs an options record, so the bare name is refused, while r still takes no
  // value. The memory size is an unsigned 64-bit integer and keeps 18446744073709551615 exactly;
  // 1e3 counts as floating point and is refused. The ratio is rounded to 32 bits: 16777217 is 2^24
  // + 1, which has no 32-bit float, so 16777216.0 is written, and 1e39 exceeds the range and
  // becomes null. The array form needs all 11 places; nine elements fail although an object may
  // omit the last two fields.
  expect_nodes<9>({
      {scripting(R"("r")"), scripting(R"("r")")},
      {scripting(R"({"r":null})"), scripting(R"("r")")},
      {scripting(R"({"python":{}})"), scripting(python)},
      {scripting(R"({"python":[null]})"), scripting(python)},
      {scripting(R"({"python":{"customVirtualEnvironmentId":"env"}})"),
       scripting(R"({"python":{"customVirtualEnvironmentId":"env"}})")},
      {scripting(R"("python")"), "invalid type: unit variant, expected newtype variant"},
      {scripting(R"({"python":null})"), "invalid type: null, expected struct PythonOptions"},
      {scripting(R"({"r":{}})"), "invalid type: map, expected unit"},
      // The two optional container settings: left out when absent, 32-bit ratio.
      {scripting(R"("r")", R"(,"minimumContainerMemorySize":0,"extraChunkCacheSizeToAvailableMemoryRatio":1)"),
       scripting(R"("r")", R"(,"minimumContainerMemorySize":0,"extraChunkCacheSizeToAvailableMemoryRatio":1.0)")},
      {scripting(
           R"("r")",
           R"(,"minimumContainerMemorySize":18446744073709551615,"extraChunkCacheSizeToAvailableMemoryRatio":0.1)"),
       scripting(
           R"("r")",
           R"(,"minimumContainerMemorySize":18446744073709551615,"extraChunkCacheSizeToAvailableMemoryRatio":0.1)")},
      {scripting(R"("r")", R"(,"extraChunkCacheSizeToAvailableMemoryRatio":1e-7)"),
       scripting(R"("r")", R"(,"extraChunkCacheSizeToAvailableMemoryRatio":1e-7)")},
      // 32-bit values with the shortest digits of their width, plain below 1e13 and down to
      // five zeros after the point.
      {scripting(R"("r")", R"(,"extraChunkCacheSizeToAvailableMemoryRatio":0.30000001192092896)"),
       scripting(R"("r")", R"(,"extraChunkCacheSizeToAvailableMemoryRatio":0.3)")},
      {scripting(R"("r")", R"(,"extraChunkCacheSizeToAvailableMemoryRatio":16777217)"),
       scripting(R"("r")", R"(,"extraChunkCacheSizeToAvailableMemoryRatio":16777216.0)")},
      {scripting(R"("r")", R"(,"extraChunkCacheSizeToAvailableMemoryRatio":1e12)"),
       scripting(R"("r")", R"(,"extraChunkCacheSizeToAvailableMemoryRatio":1000000000000.0)")},
      {scripting(R"("r")", R"(,"extraChunkCacheSizeToAvailableMemoryRatio":10000000000000)"),
       scripting(R"("r")", R"(,"extraChunkCacheSizeToAvailableMemoryRatio":1e13)")},
      {scripting(R"("r")", R"(,"extraChunkCacheSizeToAvailableMemoryRatio":-0.000001)"),
       scripting(R"("r")", R"(,"extraChunkCacheSizeToAvailableMemoryRatio":-0.000001)")},
      {scripting(R"("r")", R"(,"extraChunkCacheSizeToAvailableMemoryRatio":1.5e-45)"),
       scripting(R"("r")", R"(,"extraChunkCacheSizeToAvailableMemoryRatio":1e-45)")},
      {scripting(R"("r")", R"(,"extraChunkCacheSizeToAvailableMemoryRatio":1e39)"),
       scripting(R"("r")", R"(,"extraChunkCacheSizeToAvailableMemoryRatio":null)")},
      {scripting(R"("r")", R"(,"minimumContainerMemorySize":-1)"), "invalid value: integer `-1`, expected u64"},
      {scripting(R"("r")", R"(,"minimumContainerMemorySize":1.5)"), "invalid type: floating point `1.5`, expected u64"},
      {scripting(R"("r")", R"(,"minimumContainerMemorySize":1e3)"),
       "invalid type: floating point `1000.0`, expected u64"},
      {scripting(R"("r")", R"(,"minimumContainerMemorySize":"1024")"), "invalid type: string \"1024\", expected u64"},
      {computation("scripting", R"(["c","s","r","/o",["m","x"],[],[],false,true,null,null])"), scripting(R"("r")")},
      {computation("scripting", R"(["c","s","r","/o",["m","x"],[],[],false,true])"),
       "invalid length 9, expected struct ScriptingComputationNodeV9 with 11 elements"},
      {computation("scripting", R"(["c","s","r","/o",{"name":"m"},[],[],false,true,null,null])"),
       "missing field `content`"},
      {computation("scripting", R"(["c","s","r","/o",["m","x"],null,[],false,true,null,null])"),
       "invalid type: null, expected a sequence"},
  });
  // The requirements text is empty on purpose: an empty string counts as present and is written
  // back, unlike a missing field, which is an error.
  const std::string environment =
      R"({"kind":{"python":{"staticContentSpecificationId":"c","scriptingSpecificationId":"s","requirementsTxtContent":""}}})";
  // The positional form takes the two container settings as its fourth and fifth elements. A
  // number inside quotes is not converted, so "2048" is refused where 2048 is accepted. The inner
  // kind follows the same variant rules as the outer ones: it needs a value, and an unknown name
  // is reported with the accepted one.
  expect_nodes<9>({
      {computation("environment", environment), computation("environment", environment)},
      {computation("environment", R"({"kind":{"python":["c","s","","2048",null]}})"),
       "invalid type: string \"2048\", expected u64"},
      {computation("environment", R"({"kind":{"python":["c","s","pandas==2",2048,0.5]}})"),
       computation(
           "environment",
           R"({"kind":{"python":{"staticContentSpecificationId":"c","scriptingSpecificationId":"s","requirementsTxtContent":"pandas==2","minimumContainerMemorySize":2048,"extraChunkCacheSizeToAvailableMemoryRatio":0.5}}})")},
      {computation("environment", R"({"kind":"python"})"), "invalid type: unit variant, expected newtype variant"},
      {computation("environment", R"({"kind":{"conda":{}}})"), "unknown variant `conda`, expected `python`"},
      {computation("environment", "{}"), "missing field `kind`"},
      {computation("environment",
                   R"({"kind":{"python":{"staticContentSpecificationId":"c","scriptingSpecificationId":"s"}}})"),
       "missing field `requirementsTxtContent`"},
  });
}

// Covers number ranges, mask types and defaults in family 2, then the preview quota in family 6,
// the first family that has that kind.
TEST(DataScienceNode, SyntheticDataS3SinkMatchAndPreviewNodes) {
  // The column is placed inside the array brackets, so it must be one complete element. Epsilon is
  // passed as text because its spelling matters: "2" is expected back as "2.0".
  const auto synthetic_with = [](std::string_view column, std::string_view epsilon) {
    return computation("syntheticData",
                       R"({"staticContentSpecificationId":"c","synthSpecificationId":"s","columns":[)" +
                           std::string(column) +
                           R"(],"dependency":"l","outputOriginalDataStatistics":false,"epsilon":)" +
                           std::string(epsilon) + R"(,"enableLogsOnError":false,"enableLogsOnSuccess":true})");
  };
  // Already in written form, so the epsilon cases that use it can differ in epsilon alone.
  const std::string column =
      R"({"index":0,"name":null,"shouldMaskColumn":true,"dataFormat":{"isNullable":false,"dataType":"float"},"maskType":"email"})";
  // The extra text lands between endpoint and the credentials, so it must be empty or start with a
  // comma. The required fields are always present, which leaves the region, the provider or a
  // repeated key as the cause of a failure.
  const auto s3 = [](std::string_view rest) {
    return computation("s3Sink", R"({"specificationId":"s","endpoint":"e")" + std::string(rest) +
                                     R"(,"credentialsDependencyId":"c","uploadDependencyId":"u"})");
  };
  // What the writer gives when region and provider are both left out: an empty region and "Aws".
  // The object and the array form are both compared with it.
  const std::string s3_defaults = computation(
      "s3Sink",
      R"({"specificationId":"s","endpoint":"e","region":"","credentialsDependencyId":"c","uploadDependencyId":"u","s3Provider":"Aws"})");
  // The column index is a signed 32-bit integer: 2147483647 passes and 2147483648 is refused,
  // before the other missing fields are noticed. A column's name may be absent and is then written
  // as null, but its array form still needs the place. For the S3 sink, ["s","e","","c","u"] may
  // drop the trailing provider. With ["s","e"] the region at index 2 takes its default, so the
  // first field lacking a value is at index 3, and the message says length 3 although two elements
  // were given.
  expect_nodes<2>({
      {synthetic_with(column, "2"), synthetic_with(column, "2.0")},
      {synthetic_with(column, "0.1"), synthetic_with(column, "0.1")},
      {synthetic_with(column, "1e39"), synthetic_with(column, "null")},
      {synthetic_with(column, "null"), "invalid type: null, expected f64"},
      {synthetic_with(R"([-1,"c",false,[true,"string"],{"email":null}])", "1"),
       synthetic_with(
           R"({"index":-1,"name":"c","shouldMaskColumn":false,"dataFormat":{"isNullable":true,"dataType":"string"},"maskType":"email"})",
           "1.0")},
      {synthetic_with(
           R"({"index":2147483647,"shouldMaskColumn":true,"dataFormat":{"isNullable":false,"dataType":"float"},"maskType":"iban","x":{}})",
           "1"),
       synthetic_with(
           R"({"index":2147483647,"name":null,"shouldMaskColumn":true,"dataFormat":{"isNullable":false,"dataType":"float"},"maskType":"iban"})",
           "1.0")},
      {synthetic_with(R"({"index":2147483648})", "1"), "invalid value: integer `2147483648`, expected i32"},
      {synthetic_with(R"({"index":1.0})", "1"), "invalid type: floating point `1.0`, expected i32"},
      {synthetic_with(R"([0,null,true,[false,"float"]])", "1"),
       "invalid length 4, expected struct SyntheticNodeColumn with 5 elements"},
      {synthetic_with(R"({"index":0,"shouldMaskColumn":true,"dataFormat":{"isNullable":false,"dataType":"float"}})",
                      "1"),
       "missing field `maskType`"},
      {synthetic_with(
           R"({"index":0,"shouldMaskColumn":true,"dataFormat":{"isNullable":false,"dataType":"float"},"maskType":"Email"})",
           "1"),
       "unknown variant `Email`, expected one of `genericString`, `genericNumber`, `name`, `address`, `postcode`, "
       "`phoneNumber`, `socialSecurityNumber`, `email`, `date`, `timestamp`, `iban`"},
      {computation(
           "syntheticData",
           R"({"staticContentSpecificationId":"c","synthSpecificationId":"s","columns":[],"dependency":"l","outputOriginalDataStatistics":false,"enableLogsOnError":false,"enableLogsOnSuccess":true})"),
       "missing field `epsilon`"},
      // S3 sink: region and provider take their defaults only when left out.
      {s3(""), s3_defaults},
      {s3(R"(,"region":null)"), "invalid type: null, expected a string"},
      {s3(R"(,"s3Provider":null)"), "expected value"},
      {s3(R"(,"s3Provider":"aws")"), "unknown variant `aws`, expected `Aws` or `Gcs`"},
      {s3(R"(,"s3Provider":"GCS")"), "unknown variant `GCS`, expected `Aws` or `Gcs`"},
      {s3(R"(,"s3Provider":{"Gcs":null},"unknown":[1,{}])"),
       computation(
           "s3Sink",
           R"({"specificationId":"s","endpoint":"e","region":"","credentialsDependencyId":"c","uploadDependencyId":"u","s3Provider":"Gcs"})")},
      {s3(R"(,"endpoint":"e")"), "duplicate field `endpoint`"},
      {computation("s3Sink", R"(["s","e","","c","u"])"), s3_defaults},
      // The region, a defaulted value, may be left out of the array only with what follows.
      {computation("s3Sink", R"(["s","e"])"),
       "invalid length 3, expected struct S3SinkComputationNode with 6 elements"},
      // Match: the configuration is text, read and written as it stands.
      {computation(
           "match",
           R"({"staticContentSpecificationId":"c","specificationId":"s","output":"/o","dependencies":["a","b"],"config":"not json","enableLogsOnError":true})"),
       "missing field `enableLogsOnSuccess`"},
      {computation(
           "match",
           R"({"staticContentSpecificationId":"c","specificationId":"s","output":"/o","dependencies":[],"config":"{\"query\":{\"or\":[]}}","enableLogsOnError":true,"enableLogsOnSuccess":false})"),
       computation(
           "match",
           R"({"staticContentSpecificationId":"c","specificationId":"s","output":"/o","dependencies":[],"config":"{\"query\":{\"or\":[]}}","enableLogsOnError":true,"enableLogsOnSuccess":false})")},
      {computation("post", R"({"specificationId":"s","dependency":"d"})"), "missing field `useMockBackend`"},
  });
  // The dependency is fixed, and the quota is inserted as written so that signs, fractions and
  // exponents reach the reader.
  const auto preview_with = [](std::string_view quota) {
    return computation("preview", R"({"dependency":"d","quotaBytes":)" + std::string(quota) + "}");
  };
  // Zero is a valid quota and is kept. A negative integer is reported as a bad value, a fraction
  // or an exponent as a bad type, and the message shows the parsed number: 1e3 appears as 1000.0.
  // The upper limit is covered by the preview sample in the family test.
  expect_nodes<6>({
      {preview_with("0"), preview_with("0")},
      {preview_with("-1"), "invalid value: integer `-1`, expected u64"},
      {preview_with("1.5"), "invalid type: floating point `1.5`, expected u64"},
      {preview_with("1e3"), "invalid type: floating point `1000.0`, expected u64"},
      {computation("preview", R"({"dependency":"d"})"), "missing field `quotaBytes`"},
  });
}

// Connectors differ between families 6 and 9 and get a table for each. Dataset sinks behave alike
// in both and share one.
TEST(DataScienceNode, ConnectorsAndDatasetSinks) {
  // The writer's form, with the absent object key spelled out as null. Inputs that omit the key
  // are compared with this text.
  const std::string aws = R"({"aws":{"objectKey":null,"bucket":"b","region":"r"}})";
  // Credentials are a JSON value, so the default is a string with its quotes. Passing an object
  // instead tests the record form.
  const auto import_with = [](std::string_view kind, std::string_view credentials = R"("c")") {
    return computation("importConnector", R"({"kind":)" + std::string(kind) + R"(,"credentialsDependency":)" +
                                              std::string(credentials) + R"(,"specificationId":"s"})");
  };
  // Credentials have no default here because their form depends on the family: a plain string in
  // 6, a variant in 9. The export type defaults to raw, with the empty array the writer gives it.
  const auto export_with = [](std::string_view kind, std::string_view credentials,
                              std::string_view type = R"({"raw":[]})") {
    return computation("exportConnector", R"({"kind":)" + std::string(kind) + R"(,"credentialsDependency":)" +
                                              std::string(credentials) +
                                              R"(,"specificationId":"s","dependency":{"name":"d","exportType":)" +
                                              std::string(type) + "}}");
  };
  // Family 6 knows aws alone and takes credentials as a string in both directions. The object form
  // may omit objectKey, but the array form needs null in its place: with ["b","r"], "b" would fill
  // objectKey and "r" the bucket, leaving the region without a value.
  expect_nodes<6>({
      {import_with(R"({"aws":{"bucket":"b","region":"r"}})"), import_with(aws)},
      {import_with(R"({"aws":[null,"b","r"]})"), import_with(aws)},
      {import_with(R"({"aws":["b","r"]})"), "invalid length 2, expected struct AwsConfig with 3 elements"},
      {import_with(R"({"gcs":{"bucket":"b"}})"), "unknown variant `gcs`, expected `aws`"},
      {import_with(R"("aws")"), "invalid type: unit variant, expected newtype variant"},
      {export_with(aws, R"("c")"), export_with(aws, R"("c")")},
      {export_with(R"({"azure":[]})", R"("c")"), "unknown variant `azure`, expected `aws`"},
      {export_with(aws, R"({"user":"c"})"), "invalid type: map, expected a string"},
  });
  // The export list has no snowflake, although imports accept it.
  const std::string export_kinds = "one of `aws`, `azure`, `gcs`";
  // Fields stand in the written order. The matching input below lists them in reverse, which shows
  // that order in an object does not matter.
  const std::string snowflake =
      R"({"snowflake":{"warehouseName":"w","databaseName":"d","schemaName":"s","tableName":"t","stageName":"g"}})";
  // Variants without content, such as azure, raw and zipAllFiles, are written as an empty array.
  // They accept only an array: an object or null is a type error, and an element inside is left
  // over as trailing characters. Export credentials are now a variant, so the string accepted in
  // family 6 is refused as an unknown name, while import credentials remain a string. The variant
  // zirudidOra carries no value: bare or with null it is accepted and written bare, but with a
  // string it fails.
  expect_nodes<9>({
      {import_with(aws), import_with(aws)},
      {import_with(R"({"azure":[]})"), import_with(R"({"azure":[]})")},
      {import_with(R"({"azure":[ ]})"), import_with(R"({"azure":[]})")},
      {import_with(R"({"azure":{}})"), "invalid type: map, expected tuple variant ImportConnectorKind::Azure"},
      {import_with(R"({"azure":null})"), "invalid type: null, expected tuple variant ImportConnectorKind::Azure"},
      {import_with(R"({"azure":[1]})"), "trailing characters"},
      {import_with(R"("azure")"), "invalid type: unit variant, expected tuple variant"},
      {import_with(R"({"aws":{"bucket":"b","region":"r"},"gcs":{}})"), "expected value"},
      {import_with(R"({"gcs":{"bucket":"b"}})"), import_with(R"({"gcs":{"objectKey":null,"bucket":"b"}})")},
      {import_with(R"({"gcs":{"objectKey":"k"}})"), "missing field `bucket`"},
      {import_with(
           R"({"snowflake":{"tableName":"t","stageName":"g","schemaName":"s","databaseName":"d","warehouseName":"w"}})"),
       import_with(snowflake)},
      {import_with(R"({"snowflake":{"warehouseName":"w"}})"), "missing field `databaseName`"},
      {import_with(aws, R"({"user":"c"})"), "invalid type: map, expected a string"},
      {export_with(R"({"azure":[]})", R"({"user":"c"})", R"({"zipSingleFile":"a.csv"})"),
       export_with(R"({"azure":[]})", R"({"user":"c"})", R"({"zipSingleFile":"a.csv"})")},
      {export_with(aws, R"({"zirudidOra":null})", R"({"zipAllFiles":[]})"),
       export_with(aws, R"("zirudidOra")", R"({"zipAllFiles":[]})")},
      {export_with(aws, R"("zirudidOra")"), export_with(aws, R"("zirudidOra")")},
      {export_with(aws, R"("user")"), "invalid type: unit variant, expected newtype variant"},
      {export_with(aws, R"("c")"), "unknown variant `c`, expected `user` or `zirudidOra`"},
      {export_with(aws, R"({"zirudidOra":"x"})"), "invalid type: string \"x\", expected unit"},
      {export_with(aws, R"({"user":"c"})", R"("raw")"), "invalid type: unit variant, expected tuple variant"},
      {export_with(aws, R"({"user":"c"})", R"({"raw":{}})"),
       "invalid type: map, expected tuple variant ExportType::Raw"},
      {export_with(aws, R"({"user":"c"})", R"({"zipAllFiles":null})"),
       "invalid type: null, expected tuple variant ExportType::ZipAllFiles"},
      {export_with(aws, R"({"user":"c"})", R"({"Raw":[]})"),
       "unknown variant `Raw`, expected one of `raw`, `zipSingleFile`, `zipAllFiles`"},
      {export_with(snowflake, R"({"user":"c"})"), "unknown variant `snowflake`, expected " + export_kinds},
      {computation("exportConnector", R"({"specificationId":"s"})"), "missing field `kind`"},
  });
  // The rest follows specificationId, so it needs its leading comma. In practice it carries the
  // import id, which lets the same builder make the short input and the full expected text.
  const auto sink_with = [](std::string_view input_type, std::string_view rest = "") {
    return computation(
        "datasetSink",
        R"({"input":{"dependency":"d","datasetName":"n","inputDataType":)" + std::string(input_type) +
            R"(},"encryptionKeyDependency":{"dependency":"k","isKeyHexEncoded":false},"specificationId":"s")" +
            std::string(rest) + "}");
  };
  // A missing datasetImportId is written as null, so the expected text has a field the input
  // lacks. An empty file list stays distinct from "all". The last two cases show the order of
  // checks: the nested key record is completed before the outer one is checked, so isKeyHexEncoded
  // is reported first, and input only once the nested record is whole.
  const Case sinks[] = {
      {sink_with(R"({"raw":[]})"), sink_with(R"({"raw":[]})", R"(,"datasetImportId":null)")},
      {sink_with(R"({"zip":{"all":[]}})", R"(,"datasetImportId":"i")"),
       sink_with(R"({"zip":{"all":[]}})", R"(,"datasetImportId":"i")")},
      {sink_with(R"({"zip":{"files":[]}})"), sink_with(R"({"zip":{"files":[]}})", R"(,"datasetImportId":null)")},
      {sink_with(R"({"raw":[0]})"), "trailing characters"},
      {sink_with(R"({"raw":null})"), "invalid type: null, expected tuple variant InputDataType::Raw"},
      {sink_with(R"({"zip":{"all":{}}})"), "invalid type: map, expected tuple variant ZipInputDataType::All"},
      {sink_with(R"("raw")"), "invalid type: unit variant, expected tuple variant"},
      {sink_with(R"({"zip":{"files":[1]}})"), "invalid type: integer `1`, expected a string"},
      {sink_with(R"({"zip":{"some":[]}})"), "unknown variant `some`, expected `all` or `files`"},
      {computation("datasetSink", R"({"encryptionKeyDependency":{"dependency":"k"}})"),
       "missing field `isKeyHexEncoded`"},
      {computation("datasetSink", R"({"encryptionKeyDependency":{"dependency":"k","isKeyHexEncoded":true}})"),
       "missing field `input`"},
  };
  // The family number is not printed on a mismatch; the line of the failing check tells which of
  // the two it was.
  for (const Case& c : sinks) {
    EXPECT_EQ(outcome<ds::Node<6>>(c.text), c.expected) << c.text;
    EXPECT_EQ(outcome<ds::Node<9>>(c.text), c.expected) << c.text;
  }
}

}  // namespace
