// The v4 node compiler: the elements of every node kind, their worker configurations, the
// ids dependents and permissions use, and every refusal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/hex.hpp"
#include "tessel/data_science/node_compiler/matching_config.hpp"
#include "tessel/data_science/node_compiler/node_ids.hpp"
#include "tessel/error.hpp"
#include "tessel/messages/object_store_configurations.hpp"
#include "tessel/messages/sql_worker_configuration.hpp"
#include "tessel/messages/synthetic_data_configuration.hpp"
#include "tessel/resources/resources.hpp"
#include "v4_support.hpp"

namespace {

using namespace ds_test;

// Turns a node's JSON into elements with read_node and compile_node<4>, then compares text
// descriptions, decoded configurations or file contents with expected values. The helper starts
// from an empty element list on each call, so a node's dependencies are resolved through the node
// map and not through elements compiled earlier. Two tests call compile_node directly instead: one
// compiles two nodes into one list to see what they share, the other must still inspect the list
// after an exception. The default protocol and node maps are shared by the tests, and the short
// ids in the expectations, such as t or l, are keys of that node map.
Elements compile(const std::string& node_json, const ds::EnclaveSpecificationMap& protocols = room_protocols,
                 const ds::NodeMap<2>& nodes = room_nodes) {
  Elements elements;
  compile_node<4>(read_node(node_json), elements, protocols, nodes);
  return elements;
}

// One node and what it must compile to. The element descriptions are compared as a whole list, so
// an extra, absent or reordered element fails the case. Containers are compared just for the ids
// listed here; a case that leaves them out checks nothing about command lines or mounts.
struct ElementCase {
  const char* name;
  std::string node;
  std::vector<std::string> elements;
  // The container summaries (describe_container) of the Zip elements, by element id.
  std::vector<std::pair<std::string, std::string>> containers = {};
};

// An expected line reads as id, quoted name, kind, specification/protocol, then the dependency ids
// in order after the arrow. A dependency can be present without being mounted: l_container depends
// on t_validation_check, yet its mount list has just t_validation and the configuration.
TEST(V4NodeCompiler, AppendsTheElementsOfEveryNodeKind) {
  // Order differs by kind and is part of the expectation. SQLite groups the outputs first and puts
  // the check ids last, while scripting, synthetic data and match keep each table's output and
  // check side by side. Scripting appends its additional scripts before the main script, but its
  // container lists the main script first. Duplicates stay: a sink using r for both credentials
  // and upload depends on "r r".
  const ElementCase cases[] = {
      {"raw leaf", raw_leaf("r", true), {"r 'r_name' leaf required"}},
      {"first table leaf: its leaf, the shared scripts, its validation; all on the python protocol",
       table_leaf("t"),
       {"t_leaf 't_name_leaf' leaf required", "__validation_script '__validation_script' Raw static/2",
        "__validation_check '__validation_check' Raw static/2",
        "t_validation_config 't_validation_config' Raw static/2",
        "t_validation 't_validation' Zip py/2 <- t_leaf __validation_script t_validation_config",
        "t_validation_report 't_validation_report' Zip py/2 <- t_validation",
        "t_validation_check 't_validation_check' Zip py/2 <- t_validation __validation_check"},
       {{"t_validation",
         "python /input/run_validation.py --input /input/input_data --config /input/validation_config --bin "
         "/bin/validate --output /output/dataset.csv --report /output/validation-report.json --types /output/types | "
         "run_validation.py<-__validation_script validation_config<-t_validation_config input_data<-t_leaf | "
         "/output logs:error"}}},
      {"sql over a table and a raw leaf",
       sql_node("s", "x:t,y:r"),
       {"s 's_name' Zip sql/3 <- t_validation t_validation_check r"}},
      {"sql without dependencies", sql_node("s", ""), {"s 's_name' Zip sql/3"}},
      {"sqlite over a table",
       sqlite_node("l", "x:t"),
       {"l_configuration 'l_name_configuration' Raw static/1",
        "l_container 'l_name' Zip worker/4 <- t_validation l_configuration t_validation_check"},
       {{"l_container",
         "run-sql-worker --input t_name --config l_name_configuration | t_name<-t_validation "
         "l_name_configuration<-l_configuration | /output logs:error memory:2147483648 ratio:1"}}},
      {"sqlite over two tables: output ids, then the configuration, then the extra ids",
       sqlite_node("l", "x:t,y:u"),
       {"l_configuration 'l_name_configuration' Raw static/1",
        "l_container 'l_name' Zip worker/4 <- t_validation u_validation l_configuration t_validation_check "
        "u_validation_check"},
       {{"l_container",
         "run-sql-worker --input t_name --input u_name --config l_name_configuration | t_name<-t_validation "
         "u_name<-u_validation l_name_configuration<-l_configuration | /output logs:error memory:2147483648 "
         "ratio:1"}}},
      {"sqlite without dependencies",
       sqlite_node("l", ""),
       {"l_configuration 'l_name_configuration' Raw static/1", "l_container 'l_name' Zip worker/4 <- l_configuration"},
       {{"l_container",
         "run-sql-worker --config l_name_configuration | l_name_configuration<-l_configuration | /output logs:error "
         "memory:2147483648 ratio:1"}}},
      {"python without scripts or dependencies",
       scripting_node("p", "python", "[]"),
       {"p_main_script 'main' Raw static/1", "p_main_script_wrapped 'main_wrapped' Raw static/1",
        "p_container 'p_name' Zip worker/4 <- p_main_script p_main_script_wrapped"},
       {{"p_container",
         "python /input/script.py | script.py<-p_main_script __main_script.py<-p_main_script_wrapped | /output "
         "logs:success"}}},
      {"python with two scripts, a table and a sqlite dependency, and memory settings",
       scripting_node("p", "python", R"(["t","l"])", R"([{"name":"a.py","content":"A"},{"name":"b.py","content":"B"}])",
                      "static", "worker",
                      R"(,"minimumContainerMemorySize":1024,"extraChunkCacheSizeToAvailableMemoryRatio":0.5)"),
       {"p_script_0 'a.py' Raw static/1", "p_script_1 'b.py' Raw static/1", "p_main_script 'main' Raw static/1",
        "p_main_script_wrapped 'main_wrapped' Raw static/1",
        "p_container 'p_name' Zip worker/4 <- p_main_script p_script_0 p_script_1 t_validation t_validation_check "
        "l_container p_main_script_wrapped"},
       {{"p_container",
         "python /input/script.py | script.py<-p_main_script code/a.py<-p_script_0 code/b.py<-p_script_1 "
         "t_name<-t_validation l_name<-l_container __main_script.py<-p_main_script_wrapped | /output logs:success "
         "memory:1024 ratio:0.5"}}},
      {"r with a dependency on another scripting node",
       scripting_node("q", "r", R"(["p"])"),
       {"q_main_script 'main' Raw static/1", "q_container 'q_name' Zip worker/4 <- q_main_script p_container"},
       {{"q_container",
         "Rscript /input/script.R | script.R<-q_main_script p_name<-p_container | /output logs:success"}}},
      {"synthetic data over a table",
       synthetic_node("y", "t"),
       {"y_configuration 'y_name_configuration' Raw static/1",
        "y_container 'y_name' Zip worker/4 <- y_configuration t_validation t_validation_check"},
       {{"y_container",
         "generate-synth-data | config<-y_configuration input<-t_validation | /output logs:error,success"}}},
      {"s3 sink of a table: only its validation output",
       s3_sink_node("k", "r", "t"),
       {"k 'k_name' Raw worker/4 <- r t_validation"}},
      {"s3 sink whose credentials and upload are one node",
       s3_sink_node("k", "r", "r"),
       {"k 'k_name' Raw worker/4 <- r r"}},
      {"match over two tables",
       match_node("m", R"(["t","u"])"),
       {"m_matching_config 'm_matching_config' Raw static/1", "m_script 'm_script' Raw static/1",
        "m_match_node 'm_match_node' Zip worker/4 <- t_validation t_validation_check u_validation u_validation_check "
        "m_matching_config m_script",
        "m_match_filter_script 'm_match_filter_script' Raw static/1",
        "m_match_filter_node 'm_name' Zip worker/4 <- m_match_node m_match_filter_script"},
       {{"m_match_node",
         "python3 /input/match.py | t_name<-t_validation u_name<-u_validation "
         "matching_node_config.json<-m_matching_config "
         "match.py<-m_script | /output logs:error"},
        {"m_match_filter_node",
         "python3 /input/match_filter.py | match_results<-m_match_node match_filter.py<-m_match_filter_script | "
         "/output "
         "logs:error"}}},
      {"match over another match reads its joined rows",
       match_node("n", R"(["m"])"),
       {"n_matching_config 'n_matching_config' Raw static/1", "n_script 'n_script' Raw static/1",
        "n_match_node 'n_match_node' Zip worker/4 <- m_match_node n_matching_config n_script",
        "n_match_filter_script 'n_match_filter_script' Raw static/1",
        "n_match_filter_node 'n_name' Zip worker/4 <- n_match_node n_match_filter_script"},
       {{"n_match_node",
         "python3 /input/match.py | m_name<-m_match_node matching_node_config.json<-n_matching_config "
         "match.py<-n_script | /output logs:error"}}},
  };
  for (const ElementCase& c : cases) {
    // Adds the case name to failures raised in the loop body, since the expectations themselves
    // don't say which node was compiled.
    SCOPED_TRACE(c.name);
    const Elements elements = compile(c.node);
    EXPECT_EQ(describe_all(elements), c.elements);
    for (const auto& [id, container] : c.containers)
      EXPECT_EQ(describe_container(element_with_id(elements, id)), container);
  }
}

// Nine dependencies give ten ids because the table is the one kind here with an extra id, its
// check, placed right after its output. A match is read through m_match_node, before its filter
// step, unlike the target used for permissions.
TEST(V4NodeCompiler, DependentsNameEachKindByItsOutputAndExtraIds) {
  const Elements elements = compile(sql_node("q", "a:r,b:t,c:s,d:l,e:p,f:y,g:k,h:m,i:o"));
  // A SQL node without a configuration file compiles to a single element, so index 0 is the
  // computation whose dependencies are wanted.
  EXPECT_EQ(branch(elements.at(0)).dependencies,
            (std::vector<std::string>{"r", "t_validation", "t_validation_check", "s", "l_container", "p_container",
                                      "y_container", "k", "m_match_node", "o"}));
}

// A permission names one id per node, so a table gives t_validation without its check. For a match
// it is m_match_filter_node, the step that leaves out dataset.csv, whereas dependents get
// m_match_node with the joined rows. Swapping the two would expose or hide those rows in the wrong
// place.
TEST(V4NodeCompiler, PermissionsNameTheOutputIdsButTheFilterOfAMatch) {
  const std::pair<const char*, const char*> targets[] = {
      {"r", "r"},
      {"t", "t_validation"},
      {"s", "s"},
      {"l", "l_container"},
      {"p", "p_container"},
      {"y", "y_container"},
      {"k", "k"},
      {"o", "o"},
      {"m", "m_match_filter_node"},
  };
  for (const auto& [id, target] : targets) EXPECT_EQ(ds::permission_target(room_nodes.at(id)), target) << id;

  // The data owner's id is the leaf itself, so a table gives t_leaf here but t_validation as its
  // permission target. A node that isn't a leaf and an id absent from the map both give nullopt
  // rather than an exception.
  EXPECT_EQ(ds::data_owner_leaf_id("r", room_nodes), "r");
  EXPECT_EQ(ds::data_owner_leaf_id("t", room_nodes), "t_leaf");
  EXPECT_EQ(ds::data_owner_leaf_id("s", room_nodes), std::nullopt);
  EXPECT_EQ(ds::data_owner_leaf_id("absent", room_nodes), std::nullopt);
}

// Both maps are empty, so a lookup of a specification or node would have nothing to find. The leaf
// must compile from its own JSON alone.
TEST(V4NodeCompiler, ARawLeafNeedsNoLookup) {
  EXPECT_EQ(describe_all(compile(raw_leaf("r"), {}, {})), std::vector<std::string>{"r 'r_name' leaf optional"});
}

TEST(V4NodeCompiler, TableLeavesShareTheScriptElementsAndCarryTheirColumnRules) {
  // One list for both tables: the second must find the shared __validation_script and
  // __validation_check already present and refer to them instead of appending them again.
  Elements elements;
  compile_node<4>(read_node(table_leaf("t")), elements, room_protocols, room_nodes);
  // The static content specification is not looked up: it only names the static elements.
  std::string second = table_leaf(
      "u", "py",
      R"([{"name":"c","dataFormat":{"isNullable":true,"dataType":"string"},"validation":{"formatType":"EMAIL","allowNull":true}}])");
  // Replaces the first quoted "static"; 8 is its length with both quotes. If the text were not
  // found, replace would throw std::out_of_range, so a changed helper can't silently leave the
  // node as it was.
  second.replace(second.find("\"static\""), 8, "\"elsewhere\"");
  compile_node<4>(read_node(second), elements, room_protocols, room_nodes);
  // Skips the seven elements of the first table. The second adds five, having no scripts of its
  // own. Its configuration element reads elsewhere/2: the name comes from the node, while the
  // protocol number is that of the python specification.
  EXPECT_EQ(describe_all(elements, 7),
            (std::vector<std::string>{
                "u_leaf 'u_name_leaf' leaf required", "u_validation_config 'u_validation_config' Raw elsewhere/2",
                "u_validation 'u_validation' Zip py/2 <- u_leaf __validation_script u_validation_config",
                "u_validation_report 'u_validation_report' Zip py/2 <- u_validation",
                "u_validation_check 'u_validation_check' Zip py/2 <- u_validation __validation_check"}));
  EXPECT_EQ(static_file(element_with_id(elements, "t_validation_config")),
            R"({"version":"v0","config":{"columns":[],"table":{}}})");
  // Just the column's validation object is carried over. Its name and dataFormat don't appear in
  // the file, and a table without columns still gets an empty array and an empty table object.
  EXPECT_EQ(static_file(element_with_id(elements, "u_validation_config")),
            R"({"version":"v0","config":{"columns":[{"formatType":"EMAIL","allowNull":true}],"table":{}}})");
  EXPECT_EQ(static_file(element_with_id(elements, "__validation_script")),
            tessel::resources::get("validation/v2/run_validation.py"));
}

TEST(V4NodeCompiler, SqlConfigurationsBindTheTablesToTheOutputIds) {
  // Unwraps the computation alternative of the decoded configuration. std::get throws
  // std::bad_variant_access if the element holds another alternative, which fails the test.
  const auto sql = [](const Elements& elements, std::string_view id) {
    return std::get<msg::ComputationConfiguration>(
        config_of<msg::SqlWorkerConfiguration>(element_with_id(elements, id)).configuration);
  };
  // Two table names may be bound to the same node: each keeps its own mapping and nothing is
  // merged. A mapping points to the output id t_validation alone, even though the element also
  // depends on the check.
  const msg::ComputationConfiguration without_filter{
      .sqlStatement = "SELECT 1",
      .tableDependencyMappings = {{.table = "x", .dependency = "t_validation"},
                                  {.table = "x2", .dependency = "t_validation"}}};
  EXPECT_EQ(sql(compile(sql_node("s", "x:t,x2:t")), "s"), without_filter);

  // A row minimum of 0 still produces privacy settings, equal to default ones, so it stays
  // distinct from having no filter at all. The -7 case shows that the number is passed on
  // unchanged, without clamping.
  msg::ComputationConfiguration with_filter{.sqlStatement = "SELECT 1", .privacySettings = msg::PrivacySettings{}};
  EXPECT_EQ(sql(compile(sql_node("s", "", "sql", R"({"minimumRowsCount":0})")), "s"), with_filter);
  with_filter.privacySettings->minAggregationGroupSize = -7;
  EXPECT_EQ(sql(compile(sql_node("s", "", "sql", R"({"minimumRowsCount":-7})")), "s"), with_filter);

  // The SQLite configuration is a file holding the length-delimited SQL configuration.
  const Elements sqlite = compile(sqlite_node("l", "x:r"));
  // The mapping must hold the dependency's id, r, although SQLite containers mount their inputs
  // under node names. Without a filter the privacy settings stay unset in the expected value.
  EXPECT_EQ(static_file(element_with_id(sqlite, "l_configuration")),
            tessel::proto::encode_length_delimited(msg::SqlWorkerConfiguration{
                .configuration = msg::ComputationConfiguration{
                    .sqlStatement = "SELECT 2", .tableDependencyMappings = {{.table = "x", .dependency = "r"}}}}));
}

// For Python the node's own program goes into the wrapped element, mounted as __main_script.py,
// while the main script is a fixed launcher. The launcher adds /input to sys.path so that the
// import finds the program, and runs it inside catch_safe_error. R has no launcher: its main
// script is the program itself.
TEST(V4NodeCompiler, ScriptFilesAreThePrograms) {
  const std::string additional = R"([{"name":"a.py","content":"A"}])";
  const Elements python = compile(scripting_node("p", "python", "[]", additional));
  EXPECT_EQ(static_file(element_with_id(python, "p_main_script")),
            "import traceback\nimport os\nimport sys\nfrom quarlex_util.error import catch_safe_error\n\n\n"
            "transform_paths = [\n    lambda path: path.replace(\"__main_script.py\", \"main_script.py\")\n]\n\n\n"
            "with catch_safe_error(transform_paths):\n    sys.path.append(\"/input\")\n    import __main_script\n");
  EXPECT_EQ(static_file(element_with_id(python, "p_main_script_wrapped")), "program");
  EXPECT_EQ(static_file(element_with_id(python, "p_script_0")), "A");
  EXPECT_EQ(static_file(element_with_id(compile(scripting_node("p", "r", "[]")), "p_main_script")), "program");
}

// The column with index 1 is dropped because its mask flag is false, whatever its mask type says.
// The other two keep their input order, 3 before 0, so the list is neither sorted nor renumbered.
TEST(V4NodeCompiler, SyntheticDataConfigurationHoldsTheMaskedColumnsOnly) {
  const std::string columns =
      R"([{"index":3,"name":"e","shouldMaskColumn":true,"dataFormat":{"isNullable":true,"dataType":"float"},"maskType":"email"},)"
      R"({"index":1,"name":null,"shouldMaskColumn":false,"dataFormat":{"isNullable":false,"dataType":"integer"},"maskType":"iban"},)"
      R"({"index":0,"name":null,"shouldMaskColumn":true,"dataFormat":{"isNullable":false,"dataType":"string"},"maskType":"genericString"}])";
  const Elements elements = compile(synthetic_node("y", "r", columns));
  // Float becomes FLOAT64, and genericString gives a default mask. The epsilon of 0.5 is exact in
  // binary, so comparing the whole struct with == involves no rounding.
  const msg::SyntheticDataConfiguration expected{
      .columns = {{.index = 3,
                   .column_type = msg::ColumnType{.primitiveType = msg::PrimitiveType::FLOAT64, .nullable = true},
                   .mask = msg::ColumnMask{.format = 7}},
                  {.index = 0,
                   .column_type = msg::ColumnType{.primitiveType = msg::PrimitiveType::STRING},
                   .mask = msg::ColumnMask{}}},
      .output_original_data_statistics = true,
      .epsilon = 0.5f};
  // Decoding first makes a mismatch show up in fields rather than in bytes, and also proves that
  // the file carries its length prefix.
  EXPECT_EQ(tessel::proto::decode_length_delimited<msg::SyntheticDataConfiguration>(
                static_file(element_with_id(elements, "y_configuration"))),
            expected);
}

// The credentials come from s and the uploaded data from t, named by its output id t_validation.
// The two are passed in that order, so swapping them would change the expected configuration.
TEST(V4NodeCompiler, S3SinkConfigurationUploadsAllFilesWithTheCredentialsOutput) {
  const Elements aws = compile(s3_sink_node("k", "t", "s"));
  EXPECT_EQ(
      config_of<msg::ObjectUploadConfiguration>(aws.at(0)),
      msg::s3_sink_configuration("https://store", "eu-west-1", msg::ObjectStoreProvider::AwsS3, "s", "t_validation"));
  // Google Cloud Storage accepts an empty region: no field 2, provider 1.
  const Elements gcs = compile(s3_sink_node("k", "r", "s", "", "Gcs"));
  // Compares encoded bytes instead of a decoded struct, because decoding can't tell an omitted
  // region from one written as an empty string.
  EXPECT_EQ(tessel::test::to_hex(branch(gcs.at(0)).config),
            tessel::test::to_hex(tessel::test::from_hex("1F 0A 0D 68 74 74 70 73 3A 2F 2F 73 74 6F 72 65"
                                                        "22 07 0A 01 73 12 02 12 00 28 01 32 03 0A 01 72")));
}

TEST(V4NodeCompiler, MatchConfigurationHoldsTheQueryFixedSettingsAndDependencyNames) {
  // The configuration is JSON inside a JSON string, hence the escaped quotes. In the second case
  // the node's own round, epsilon, sensitivity and paths are ignored: 7 becomes the fixed 100, and
  // ["z"] becomes the empty list of its dependencies. Trailing whitespace is accepted. The third
  // case gives the query as the first item of an array, which reads like the object form. The
  // paths are node names, t_name rather than t_validation, matching the names under which the
  // inputs are mounted.
  const std::pair<std::string, std::string> cases[] = {
      {match_node("m", R"(["t","u"])"),
       R"({"query":{"==":[{"var":"a.x"},{"var":"b.y"}]},"round":100,"epsilon":1,"sensitivity":10,"dependency_paths":["t_name","u_name"]})"},
      {match_node(
           "m", "[]",
           R"({\"round\":7,\"epsilon\":2,\"sensitivity\":3,\"dependency_paths\":[\"z\"],\"query\":{\"or\":[]}} \n)"),
       R"({"query":{"or":[]},"round":100,"epsilon":1,"sensitivity":10,"dependency_paths":[]})"},
      {match_node("m", R"(["r"])", R"([{\"and\":[{\"==\":[]}]}])"),
       R"({"query":{"and":[{"==":[]}]},"round":100,"epsilon":1,"sensitivity":10,"dependency_paths":["r_name"]})"},
  };
  for (const auto& [node, document] : cases) {
    const Elements elements = compile(node);
    EXPECT_EQ(static_file(element_with_id(elements, "m_matching_config")), document);
    // The matching program is the same resource for each case; what varies between nodes is the
    // configuration file beside it.
    EXPECT_EQ(static_file(element_with_id(elements, "m_script")), tessel::resources::get("data_science/v4/match.py"));
    // The filter copies the match results except dataset.csv, so the joined rows stay in the match
    // node while its other files reach the filter's output.
    EXPECT_EQ(
        static_file(element_with_id(elements, "m_match_filter_script")),
        "from shutil import copytree, ignore_patterns\n"
        "copytree(\"/input/match_results\", \"/output\", dirs_exist_ok=True, ignore=ignore_patterns('dataset.csv'))\n");
  }
}

TEST(V4NodeCompiler, MatchConfigurationsThatDoNotReadAreRefusedWithoutTheReadersText) {
  // In order: not JSON, no query, a repeated query key, text after the object, two operators in
  // one query, an operator in the wrong case, a variable that isn't a string, and a query that
  // isn't an object.
  const char* configs[] = {
      "not json",
      R"({\"round\":100})",
      R"({\"query\":{\"var\":\"a.x\"},\"query\":{\"var\":\"a.x\"}})",
      R"({\"query\":{\"var\":\"a.x\"}} x)",
      R"({\"query\":{\"var\":\"a.x\",\"or\":[]}})",
      R"({\"query\":{\"OR\":[]}})",
      R"({\"query\":{\"var\":1}})",
      R"({\"query\":\"or\"})",
  };
  for (const char* config : configs) {
    // The message must be the same fixed text for each input, with no position or excerpt from the
    // JSON reader. An exception of another type isn't caught here and fails the test.
    try {
      compile(match_node("m", "[]", config));
      ADD_FAILURE() << config;
    } catch (const tessel::CompileError& error) {
      EXPECT_EQ(error.message(), "Failed to deserialise Match node config") << config;
    }
  }
}

// A node that must not compile, with the exact message and the ids already in the list when the
// exception is thrown. Compilation isn't rolled back, so a caller that catches the error still
// holds those elements.
struct RefusalCase {
  const char* name;
  std::string node;
  const char* error;
  std::vector<std::string> left;  // the ids appended before the failure
};

TEST(V4NodeCompiler, RefusesWithTheFirstFailingCheckOfEachArm) {
  // Many cases carry two faults at once, so the message reveals which check runs first. With
  // "a:t,b:zz" and the specification "nope", SQL reports zz, so dependencies are resolved before
  // the specification. SQLite with a missing static specification reports that one before zz.
  // Scripting alone says "Node not found" without the id. For a match, a configuration that can't
  // be read leaves nothing behind, while a missing worker leaves both the configuration and the
  // script.
  const RefusalCase cases[] = {
      {"table leaf without its python specification",
       table_leaf("q", "nope"),
       "No python enclave specification found for 'nope'",
       {"q_leaf"}},
      {"sql: a missing node before a missing specification",
       sql_node("q", "a:t,b:zz", "nope"),
       "No node found for 'zz'",
       {}},
      {"sql: missing specification", sql_node("q", "a:t", "nope"), "No enclave specification found for 'nope'", {}},
      {"sqlite: static specification first",
       sqlite_node("q", "a:zz", "nope"),
       "No enclave specification found for 'nope'",
       {}},
      {"sqlite: then the dependencies", sqlite_node("q", "a:zz", "static", "nope"), "No node found for 'zz'", {}},
      {"sqlite: then the worker, after its configuration",
       sqlite_node("q", "a:t", "static", "nope"),
       "No enclave specification found for 'nope'",
       {"q_configuration"}},
      {"scripting: static specification first",
       scripting_node("q", "python", R"(["zz"])", "[]", "nope"),
       "No enclave specification found for 'nope'",
       {}},
      {"scripting: a missing dependency, after the scripts",
       scripting_node("q", "python", R"(["t","zz"])", "[]", "static", "nope"),
       "Node not found",
       {"q_main_script", "q_main_script_wrapped"}},
      {"scripting: then the worker",
       scripting_node("q", "r", R"(["t"])", R"([{"name":"a","content":""}])", "static", "nope"),
       "No enclave specification found for 'nope'",
       {"q_script_0", "q_main_script"}},
      {"synthetic data: static specification first",
       synthetic_node("q", "zz", "[]", "nope"),
       "No enclave specification found for 'nope'",
       {}},
      {"synthetic data: the worker before the dependency",
       synthetic_node("q", "zz", "[]", "static", "nope"),
       "No enclave specification found for 'nope'",
       {"q_configuration"}},
      {"synthetic data: the dependency", synthetic_node("q", "zz"), "No node found for 'zz'", {"q_configuration"}},
      {"s3 sink: the credentials before the region", s3_sink_node("q", "zz", "t", ""), "No node found for 'zz'", {}},
      {"s3 sink: the upload", s3_sink_node("q", "r", "zz", ""), "No node found for 'zz'", {}},
      {"s3 sink: an empty AWS region before the specification",
       s3_sink_node("q", "r", "t", "", "Aws", "nope"),
       "AWS S3Sink Computation requires region to be set",
       {}},
      {"s3 sink: the specification",
       s3_sink_node("q", "r", "t", "eu", "Gcs", "nope"),
       "No enclave specification found for 'nope'",
       {}},
      {"match: a dependency", match_node("q", R"(["t","zz"])", "not json", "nope"), "No node found for 'zz'", {}},
      {"match: the static specification before the configuration",
       match_node("q", "[]", "not json", "nope"),
       "No enclave specification found for 'nope'",
       {}},
      {"match: the configuration before the worker",
       match_node("q", "[]", "not json", "static", "nope"),
       "Failed to deserialise Match node config",
       {}},
      {"match: the worker, after the configuration and the script",
       match_node("q", "[]", match_query, "static", "nope"),
       "No enclave specification found for 'nope'",
       {"q_matching_config", "q_script"}},
      {"post, whatever it holds", post_node("q"), "Post computation nodes no longer supported", {}},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared outside the try block so that it outlives the exception; the compile helper would
    // destroy its list while the error propagates.
    Elements elements;
    try {
      compile_node<4>(read_node(c.node), elements, room_protocols, room_nodes);
      ADD_FAILURE() << "compiled";
    } catch (const tessel::CompileError& error) {
      EXPECT_EQ(error.message(), c.error);
    }
    // Runs after the catch in each case, so a right message with too many or too few appended
    // elements still fails.
    EXPECT_EQ(ids_of(elements), c.left);
  }
}

TEST(V4NodeCompiler, AnEmptyProtocolMapFailsEveryBranchLookup) {
  // These nodes have no dependencies, or one that exists in the default node map, so the empty
  // protocol map is what makes them fail. Just the exception type is checked, not the message.
  for (const std::string& node : {sql_node("q", ""), match_node("q", "[]"), synthetic_node("q", "r")}) {
    EXPECT_THROW(compile(node, {}), tessel::CompileError);
  }
  // The reverse case: the protocols are present but the node map is empty, so r, which resolves in
  // the default map, can't be found.
  EXPECT_THROW(compile(s3_sink_node("q", "r", "t"), room_protocols, {}), tessel::CompileError);
}

}  // namespace
