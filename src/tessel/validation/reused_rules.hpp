#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>

#include "tessel/validation/validation_config.hpp"

// A compile builds the rules of each table it validates, writes them into the table's
// configuration node and is done with them. The storage of the last rules written on a thread
// (the column list, the names, the key lists) is kept there and filled with the next table's
// rules, so that a room's tables after the first build theirs without allocating.
namespace tessel::validation {

// The storage of the rules last kept on this thread, emptied of nothing (the caller assigns
// every field), or fresh rules.
ValidationConfigV0 take_kept_rules();

// Keeps the storage of `rules` for the next take_kept_rules() on this thread.
void keep_rules(ValidationConfigV0&& rules);

// The rules of a table: `table` (a TableValidationV0, or an optional one), and
// `column_rule(column)` of each of `columns` in order, in the storage take_kept_rules() gives.
template <class Table, class Columns, class ColumnRule>
ValidationConfigV0 reused_rules(const Table& table, const Columns& columns, ColumnRule column_rule) {
  // Both fields are assigned below: nothing of the kept rules remains.
  static_assert(sizeof(ValidationConfigV0) == sizeof(ValidationConfigV0::columns) + sizeof(ValidationConfigV0::table),
                "reused_rules assigns every field of the rules");
  ValidationConfigV0 rules = take_kept_rules();
  rules.table = table;
  rules.columns.resize(static_cast<std::size_t>(std::size(columns)));
  auto to = rules.columns.begin();
  for (const auto& column : columns) *to++ = column_rule(column);
  return rules;
}

}  // namespace tessel::validation
