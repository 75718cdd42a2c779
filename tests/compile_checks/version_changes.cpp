// A version table written as changes that the build must refuse: each case (-DCASE_...) makes one
// row change what the row before does not allow; without a case the table compiles.
#include "tessel/versioned/switch_changes.hpp"

namespace {

namespace versioned = tessel::versioned;

enum class Switch { A, B };

struct Row {
  int version;
  versioned::Switches<Switch> switches;
};

constexpr auto table = versioned::table_of_changes<Row, Switch>({
  {0, versioned::adds(Switch::A)},
#if defined(CASE_ADDS_A_SWITCH_IT_HAS)
      {1, versioned::adds(Switch::A)},
#elif defined(CASE_DROPS_A_SWITCH_IT_LACKS)
      {1, versioned::drops(Switch::B)},
#else
      {1, versioned::adds(Switch::B) | versioned::drops(Switch::A)},
#endif
});

}  // namespace
