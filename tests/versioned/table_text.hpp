#pragma once

// A family's version table as aligned text, one line per version, so that neighbouring rows
// can be compared: a cell that differs from the row above is marked with "*".

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessel/versioned/version_table.hpp"

namespace tessel::test {

using TableRow = std::vector<std::string>;

inline std::string table_text(const TableRow& header, const std::vector<TableRow>& rows) {
  std::vector<std::size_t> widths(header.size());
  for (std::size_t column = 0; column < header.size(); ++column) {
    widths[column] = header[column].size();
    for (const TableRow& row : rows) widths[column] = std::max(widths[column], row[column].size() + 1);
  }
  std::string text;
  const auto line = [&](const TableRow& row, const TableRow* above) {
    for (std::size_t column = 0; column < row.size(); ++column) {
      std::string cell = row[column];
      if (above != nullptr && column > 0 && (*above)[column] != cell) cell += "*";
      cell.resize(widths[column], ' ');
      text += cell + (column + 1 < row.size() ? "  " : "");
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    text += "\n";
  };
  line(header, nullptr);
  for (std::size_t i = 0; i < rows.size(); ++i) line(rows[i], i == 0 ? nullptr : &rows[i - 1]);
  return text;
}

// The names of the switches in `switches`, as the rows name them, with " ?" after them when
// the set has a switch that `names` leaves out.
template <class Switch>
std::string switch_names(versioned::Switches<Switch> switches,
                         const std::vector<std::pair<Switch, const char*>>& names) {
  std::string text;
  versioned::Switches<Switch> named;
  for (const auto& [each, name] : names) {
    named = named | each;
    if (switches.has(each)) text += (text.empty() ? "" : " ") + std::string(name);
  }
  return (named | switches) == named ? text : text + " ?";
}

// The names of the switches in `switches`, `names` giving each enumerator's name in order.
template <class Switch>
std::string switch_names(versioned::Switches<Switch> switches, std::span<const std::string_view> names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (switches.has(static_cast<Switch>(i))) text += (text.empty() ? "" : " ") + std::string(names[i]);
  }
  return (switches.bits >> names.size()) == 0 ? text : text + " ?";
}

}  // namespace tessel::test
