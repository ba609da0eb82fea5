#pragma once
// Our own fixture pages under tests/fixtures, and the standard set of words both fake
// dictionaries know (книга/книги, замок with two same-spelled entries, добрий, читати, дуже,
// брав with two lemmas, the plural-only ножиці, the perfective прочитати/прочитаю, and
// надія/Надія/надії, whose search shows the place name Наді́я before the common noun наді́я).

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

// Big pages under the page size limit, written as tersely as their markup allows:
// the «замок» search page with `rows` same-spelled entries in its register;
QByteArray register_page_with_rows(int rows);
// a word of Cyrillic letters only, different for every n (а, б, ..., юа, ...);
QString letters_word(int n);
// a lemma search page with `headings` headings, "лема" + letters_word(i) each;
QByteArray lemma_page_with_headings(int headings);
// a search page whose inflection table has `rows` rows of three cells.
QByteArray table_page_with_rows(int rows);

}  // namespace velmora::testing
