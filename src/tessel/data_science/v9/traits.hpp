#pragma once

#include <utility>
#include <vector>

#include "tessel/data_science/v8/traits.hpp"

namespace tessel::data_science {

// v9 rooms hold nodes of family V9 and compile them as v8 does, except that a table leaf
// may not drop invalid rows and a data owner's validation permissions follow that role.
template <>
struct VersionTraits<9> : VersionTraits<8> {
  static constexpr int version = 9;
  static constexpr bool refuse_dropping_invalid_rows = true;

  static void build_user_permission_element(const Participant& participant, std::vector<messages::Permission> base,
                                            Elements& elements, const NodeMap<9>& nodes) {
    data_science::build_user_permission_element(participant, std::move(base), elements, nodes,
                                                ValidationPermissionPlace::AfterEachOwnerRole);
  }
};

}  // namespace tessel::data_science
