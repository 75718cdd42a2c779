#pragma once

#include <string>

#include "tessel/json/describe.hpp"

// The S3 sink computation, the same in every node family.
namespace tessel::data_science {

enum class S3Provider { Aws, Gcs };

constexpr auto describe(json::Type<S3Provider>) { return json::unit_enum("S3Provider", "Aws", "Gcs"); }

struct S3SinkComputationNode {
  std::string specification_id;
  std::string endpoint;
  std::string region;  // empty when left out; null is refused
  std::string credentials_dependency_id;
  std::string upload_dependency_id;
  S3Provider s3_provider = S3Provider::Aws;  // Aws when left out; null is refused

  bool operator==(const S3SinkComputationNode&) const = default;
};

constexpr auto describe(json::Type<S3SinkComputationNode>) {
  using T = S3SinkComputationNode;
  return json::record("S3SinkComputationNode", json::field("specificationId", &T::specification_id),
                      json::field("endpoint", &T::endpoint), json::field("region", &T::region, json::defaulted),
                      json::field("credentialsDependencyId", &T::credentials_dependency_id),
                      json::field("uploadDependencyId", &T::upload_dependency_id),
                      json::field("s3Provider", &T::s3_provider, json::defaulted));
}

}  // namespace tessel::data_science
