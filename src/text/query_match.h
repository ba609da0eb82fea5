#pragma once
#include <QStringView>

namespace velmora::text {

// Whether one of the words of a table cell is the query, ignoring stress marks and case.
bool cell_contains_query(QStringView cell_text, QStringView query_text);

}  // namespace velmora::text
