#include "fixture_pages.h"

#include "fake_declension_service.h"
#include "fake_lemma_service.h"

#include <QFile>
#include <QStringList>
#include <QtGlobal>

namespace velmora::testing {

QString fixture_dir()
{
    return QStringLiteral(VELMORA_SUPPORT_FIXTURES);
}

QByteArray read_fixture(const QString &relative)
{
    QFile file(fixture_dir() + u'/' + relative);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("read_fixture: cannot read %s: %s", qPrintable(file.fileName()), qPrintable(file.errorString()));
    return file.readAll();
}

void load_standard_fixtures(FakeLemmaService &lemma)
{
    lemma.add_page(QStringLiteral("книги"), read_fixture(QStringLiteral("lemma/knyhy.html")));
    lemma.add_page(QStringLiteral("брав"), read_fixture(QStringLiteral("lemma/brav.html")));
    lemma.add_page(QStringLiteral("замок"), read_fixture(QStringLiteral("lemma/zamok.html")));
    lemma.add_word(QStringLiteral("книга"), {QStringLiteral("КНИГА")}, QStringLiteral("/audio/knyha.mp3"));
    lemma.add_word(QStringLiteral("добрий"), {QStringLiteral("добрий")});
    lemma.add_word(QStringLiteral("доброго"), {QStringLiteral("ДОБРИЙ")});
    lemma.add_word(QStringLiteral("читати"), {QStringLiteral("читати")});
    lemma.add_word(QStringLiteral("читаю"), {QStringLiteral("ЧИТАТИ")});
    lemma.add_word(QStringLiteral("дуже"), {QStringLiteral("дуже")});
    // A small MPEG audio frame header followed by silence: enough for a player to accept.
    QByteArray mp3("\xFF\xFB\x90\x64", 4);
    mp3 += QByteArray(413, '\0');
    lemma.add_audio(QStringLiteral("/audio/knyha.mp3"), mp3);
}

void load_standard_fixtures(FakeDeclensionService &declension)
{
    declension.add_search_result(QStringLiteral("книга"), read_fixture(QStringLiteral("declension/knyha.html")));
    declension.add_search_result(QStringLiteral("добрий"), read_fixture(QStringLiteral("declension/dobryi.html")));
    declension.add_search_result(QStringLiteral("читати"), read_fixture(QStringLiteral("declension/chytaty.html")));
    declension.add_search_result(QStringLiteral("дуже"), read_fixture(QStringLiteral("declension/duzhe.html")));
    const QByteArray building = read_fixture(QStringLiteral("declension/zamok-building.html"));
    declension.add_search_result(QStringLiteral("замок"), building);
    declension.add_choice_result(QStringLiteral("Select$0"), building, QStringLiteral("замок"));
    declension.add_choice_result(QStringLiteral("Select$1"), read_fixture(QStringLiteral("declension/zamok-lock.html")),
                                 QStringLiteral("замок"));
}

}  // namespace velmora::testing
