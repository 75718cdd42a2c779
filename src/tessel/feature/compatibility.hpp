#pragma once

#include <optional>

#include "tessel/feature/format_type.hpp"
#include "tessel/feature/requirement_expression.hpp"
#include "tessel/feature/requirement_flag.hpp"

// Whether what a data lab provides fits what a media DCR consumes.
namespace tessel::feature {

// The requirements of a lookalike media DCR of the forms that do not store them: matching
// and segments data with exactly this matching id format and hashing are required,
// demographics and embeddings are optional.
Requirements legacy_lookalike_media_requirements(FormatType matching_id_format,
                                                 std::optional<HashingAlgorithm> hashing);

// Every flag the data lab requires is held by the DCR, and every flag the DCR requires is
// held by the data lab.
bool is_data_lab_compatible_with_lookalike_requirements(const Requirements& provides, const Requirements& consumes);

// The consumer's required expression holds for all of the provider's flags, and each flag
// the provider requires is accepted on its own by one of the consumer's optional flags or
// by one top-level operand of its required expression.
bool consumer_requirements_accept_provider(const ConsumerRequirements& consumer, const Requirements& provider);

}  // namespace tessel::feature
