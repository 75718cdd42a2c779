#pragma once

// The compute versions of media insights DCRs; a creation input has the same versions.
namespace tessel::media_insights {

inline constexpr int first_compute_version = 0;
inline constexpr int latest_compute_version = 5;

// The first version whose compute has data partners.
inline constexpr int first_data_partner_version = 2;

}  // namespace tessel::media_insights
