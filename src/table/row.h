#pragma once
#include <QStringList>

namespace velmora {

// One scraped or displayed table row: its cell texts in order.
using Row = QStringList;

// Rows written to the table view have exactly this many cells.
inline constexpr int MAX_COLS = 5;

namespace table {

// How the table view shows a cell.
enum class CellStyle {
    Plain,
    QueryMatch,  // the cell holds the word looked up: highlighted
};

}  // namespace table

}  // namespace velmora
