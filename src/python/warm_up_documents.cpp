#include "python/warm_up_documents.hpp"

#include <fmt/format.h>

#include "tessel/data_lab/version_table.hpp"
#include "tessel/data_science/warm_up.hpp"
#include "tessel/kd_media/versions.hpp"
#include "tessel/lookalike_media/versions.hpp"
#include "tessel/media_insights/versions.hpp"

namespace tessel::python {
namespace {

constexpr std::string_view enclaves =
    R"("driverEnclaveSpecification":{"id":"driver","attestationProtoBase64":"BxIFCgNhYmM=","workerProtocol":3},)"
    R"("pythonEnclaveSpecification":{"id":"python","attestationProtoBase64":"BxIFCgNhYmM=","workerProtocol":7})";

constexpr std::string_view roles =
    R"("mainPublisherEmail":"p@x","mainAdvertiserEmail":"a@x","publisherEmails":["p@x"],"advertiserEmails":["a@x"],)"
    R"("observerEmails":["o@x"],"agencyEmails":["g@x"],)";

std::string data_lab(int version) {
  return fmt::format(R"({{"v0":{{"features":[],"provides":{{"optional":[],"required":[]}},"compute":{{"v{}":{{)"
                     R"("id":"lab","name":"Lab","publisherEmail":"p@x","numEmbeddings":3,"matchingIdFormat":"EMAIL",)"
                     R"("matchingIdHashingAlgorithm":null,"authenticationRootCertificatePem":"pem",{}}}}}}}}})",
                     version, enclaves);
}

// The compute part of a media family's document: `own` holds the fields of the family's own.
std::string media_compute(std::string_view own) {
  return fmt::format(R"({{"id":"room","name":"Room",{}{}"authenticationRootCertificatePem":"pem",{}}})", roles, own,
                     enclaves);
}

std::string media_dcr(int version, std::string_view own) {
  return fmt::format(
      R"({{"v0":{{"features":[],"consumes":{{"optional":[],"required":null}},"compute":{{"v{}":{}}}}}}})", version,
      media_compute(own));
}

std::string media_insights(int version) {
  return media_dcr(version, R"("dataPartnerEmails":["d@x"],"matchingIdFormat":"EMAIL","hashMatchingIdWith":null,)"
                            R"("modelEvaluation":null,"rateLimitPublishDataWindowSeconds":60,)"
                            R"("rateLimitPublishDataNumPerWindow":5,)");
}

std::string kd_media(int version) {
  return media_dcr(version, R"("dataPartnerEmails":["d@x"],"matchingIdFormat":"STRING",)");
}

std::string lookalike_media(int version) {
  return fmt::format(
      R"({{"v{}":{}}})", version,
      media_compute(R"("enableDownloadByPublisher":false,"enableDownloadByAdvertiser":false,)"
                    R"("enableDownloadByAgency":false,"enableOverlapInsights":false,"enableAuditLogRetrieval":false,)"
                    R"("enableDevComputations":false,"matchingIdFormat":"EMAIL","hashMatchingIdWith":null,)"));
}

}  // namespace

std::vector<WarmUpCall> warm_up_calls() {
  // The media families' versions share nearly all of their code: a first call of an older version takes as long
  // after the latest version's warm-up alone as after one of every version (media insights v1 and v3, lookalike v0,
  // KD v0 and v7), and 14 documents fewer make the import shorter and 1.25 MiB smaller.
  std::vector<WarmUpCall> calls = {
      {"compile_media_insights_dcr_serialized", media_insights(media_insights::latest_compute_version)},
      {"compile_lookalike_media_data_room_serialized", lookalike_media(lookalike_media::latest_room_version)},
      {"compile_kd_media_dcr_serialized", kd_media(kd_media::latest_compute_version)}};
  for (std::string& room : data_science::warm_up_rooms()) calls.push_back({"compile_data_science_data_room", room});
  // The data lab last, one of every version: its older versions' first calls take about a quarter longer after the
  // latest version's alone (v2, v10). A first call runs the instructions of a later one (within 2 %) and faults in no
  // page: what it pays for is the caches and predictors that the work since its own warm-up has taken over, a few dozen
  // microseconds in any family, which weighs most on the shortest calls, the data lab's (14 to 27 us; a media or a
  // small data science compile takes 50 to 90). Last, they take 2.0 to 2.9 times a later call (2.8 to 3.8 first),
  // and a data science room of ten tables 2.0 to 2.2 (1.8 before them).
  for (const auto& row : data_lab::version_table)
    calls.push_back({"compile_data_lab_serialized", data_lab(row.version)});
  return calls;
}

}  // namespace tessel::python
