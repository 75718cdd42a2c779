/*
 * Builds the JSON texts that the node tests feed to the reader and compare with the writer's
 * output. Two functions wrap a kind in the outer node object, and the constants hold payloads to
 * put inside. Keys stand in the writer's order and null values are spelled out where the writer
 * emits them, so one string can serve as both input and expected output. Changing a field's order
 * or number form here breaks those round trips.
 */
#pragma once

// Nodes of every computation kind, as the writer writes them.

#include <string>
#include <string_view>

namespace ds_test {

// A computation node of the given kind and payload, as written.
inline std::string computation(std::string_view kind, std::string_view payload) {
  // Both arguments are spliced in unescaped, so the payload must already be JSON text.
  return R"({"id":"n","name":"N","kind":{"computation":{"kind":{")" + std::string(kind) + "\":" + std::string(payload) +
         "}}}}";
}

// The kind is a whole JSON value, braces or quotes included, unlike the bare name that computation
// takes.
inline std::string leaf(std::string_view kind) {
  return R"({"id":"l","name":"L","kind":{"leaf":{"isRequired":true,"kind":)" + std::string(kind) + "}}}";
}

inline const std::string sql =
    R"({"specificationId":"s","statement":"SELECT 1","privacyFilter":null,"dependencies":[]})";
inline const std::string sqlite =
    R"({"staticContentSpecificationId":"c","sqliteSpecificationId":"s","statement":"SELECT 1","dependencies":[{"tableName":"t","nodeId":"l"}],"enableLogsOnError":true,"enableLogsOnSuccess":false})";
inline const std::string synthetic =
    R"({"staticContentSpecificationId":"c","synthSpecificationId":"s","columns":[{"index":0,"name":null,"shouldMaskColumn":true,"dataFormat":{"isNullable":false,"dataType":"float"},"maskType":"email"}],"dependency":"l","outputOriginalDataStatistics":false,"epsilon":1.5,"enableLogsOnError":false,"enableLogsOnSuccess":true})";
inline const std::string s3_sink =
    R"({"specificationId":"s","endpoint":"e","region":"eu","credentialsDependencyId":"c","uploadDependencyId":"u","s3Provider":"Gcs"})";
inline const std::string match =
    R"({"staticContentSpecificationId":"c","specificationId":"s","output":"/o","dependencies":["a","b"],"config":"not json","enableLogsOnError":true,"enableLogsOnSuccess":true})";
inline const std::string post = R"({"specificationId":"s","dependency":"d","useMockBackend":true})";
// The quota is 2^64 - 1, so a reader going through a signed or floating type would not return the
// same digits.
inline const std::string preview = R"({"dependency":"d","quotaBytes":18446744073709551615})";
// The files stand as "b","a" so that sorting them would show up as a difference.
inline const std::string dataset_sink =
    R"({"input":{"dependency":"d","datasetName":"n","inputDataType":{"zip":{"files":["b","a"]}}},"encryptionKeyDependency":{"dependency":"k","isKeyHexEncoded":true},"specificationId":"s","datasetImportId":null})";
inline const std::string scripting_v2 =
    R"({"staticContentSpecificationId":"c","scriptingSpecificationId":"s","scriptingLanguage":"r","output":"/o","mainScript":{"name":"m.R","content":"x"},"additionalScripts":[{"name":"a","content":""}],"dependencies":["l"],"enableLogsOnError":false,"enableLogsOnSuccess":false})";

}  // namespace ds_test
