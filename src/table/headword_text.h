#pragma once
// The headword line as the window shows it above the table, grammar and notes glossed:
// «за́мок — іменник чоловічого роду（名詞・男性）(будівля)».

#include "pages/headword_line.h"

#include <QString>

namespace velmora::table {

QString headword_text(const pages::HeadwordLine &line);

}  // namespace velmora::table
