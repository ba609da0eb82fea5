#pragma once
// Glossing of the grammar in an article's headword line ("іменник чоловічого роду"). Unlike a
// table cell, where each term is glossed where it stands, the grammar is one phrase and reads
// best with one gloss after it: «іменник чоловічого роду（名詞・男性）».

#include <QString>
#include <QStringList>
#include <QStringView>

namespace velmora::table {

// The Japanese labels of the grammar terms in the text, in the order the terms stand, each once.
QStringList grammar_term_labels(QStringView text);

// The (space-normalised) text followed by "（label・label…）"; the text alone when it holds no
// known term.
QString convert_grammar_terms(QStringView text);

}  // namespace velmora::table
