#pragma once
#include <QStringList>

namespace velmora {

// One scraped or displayed table row: its cell texts in order.
using Row = QStringList;

// Rows written to the table view have exactly this many cells.
inline constexpr int MAX_COLS = 5;

}  // namespace velmora
