// A grant table that the build must refuse: each case (-DCASE_...) adds one faulty row, and the
// compile must fail with the check's text; without a case the table compiles.
#include <string>
#include <vector>

#include "tessel/media/room_grants.hpp"

namespace {

using namespace tessel::media::grant_table;
using tessel::media::FeatureGrantRow;
using Features = std::vector<std::string>;

constexpr FeatureGrantRow rows[] = {
    {RetrieveDataRoom, {}, participants},
    {Run, "compute_overlap_statistics", {Advertiser, Publisher}},
#if defined(CASE_NODE_ON_ROOM_GRANT)
    {RetrieveAuditLog, "compute_overlap_statistics", participants},
#elif defined(CASE_NO_NODE)
    {Execute, {}, participants},
#elif defined(CASE_ROLE_THE_ROOMS_LACK)
    {Leaf, "audiences", {DataPartner}},
#elif defined(CASE_EMPTY_ROLE_SET)
    {Leaf, "audiences", {}},
#elif defined(CASE_ROLE_TWICE)
    {Leaf, "audiences", {Advertiser, Advertiser}},
#endif
};
static_assert(tessel::media::well_formed<Features>(rows, participants), "the table is well formed");

}  // namespace
