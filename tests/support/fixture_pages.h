#pragma once
// Our own fixture pages under tests/fixtures, and the standard set of words both fake
// dictionaries know (книга/книги, замок with two same-spelled entries, добрий, читати, дуже,
// брав with two lemmas).

#include <QByteArray>
#include <QString>

namespace velmora::testing {

class FakeLemmaService;
class FakeDeclensionService;

// The folder tests/fixtures of the source tree.
QString fixture_dir();
// The bytes of tests/fixtures/<relative>; qFatal if it cannot be read.
QByteArray read_fixture(const QString &relative);

// Registers the standard words, pages and the audio file /audio/knyha.mp3.
void load_standard_fixtures(FakeLemmaService &lemma);
void load_standard_fixtures(FakeDeclensionService &declension);

}  // namespace velmora::testing
