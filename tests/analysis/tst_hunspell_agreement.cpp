// The reader of the system's Ukrainian dictionary against Hunspell's own stem() on the same
// files: for tens of thousands of forms made from the dictionary's words by its own suffix
// rules, capitalised and in upper case too, and for words that are no form of anything, both
// give the same lemmas in the same order. Hunspell is the reference here only; the program
// does not link it.
#include "analysis/affix_rules.h"
#include "analysis/code_points.h"
#include "analysis/dictionary_guesser.h"
#include "text/unicode_text.h"

#include <hunspell.hxx>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>

#include <memory>
#include <variant>

using velmora::analysis::AffixRules;
using velmora::analysis::DictionaryGuesser;
using velmora::analysis::from_code_points;
using velmora::analysis::GuesserError;
using velmora::analysis::system_dictionary_dirs;
using velmora::analysis::to_code_points;
using namespace Qt::StringLiterals;

namespace {

struct SystemDictionary {
    QString aff;
    QString dic;
};

std::optional<SystemDictionary> find_system_dictionary()
{
    for (const QString &dir : system_dictionary_dirs()) {
        const QDir folder(dir);
        SystemDictionary found{folder.filePath(u"uk_UA.aff"_s), folder.filePath(u"uk_UA.dic"_s)};
        if (QFile::exists(found.aff) && QFile::exists(found.dic))
            return found;
    }
    return std::nullopt;
}

// What the program makes of Hunspell's stems: lower case, no duplicates, and the word in
// lower case when the word as written gives nothing.
QStringList hunspell_lemmas(Hunspell &hunspell, const QString &word)
{
    std::vector<std::string> stems = hunspell.stem(word.toStdString());
    const QString lower = velmora::text::to_lower_full(word);
    if (stems.empty() && lower != word)
        stems = hunspell.stem(lower.toStdString());
    QStringList lemmas;
    for (const std::string &stem : stems) {
        const QString lemma = velmora::text::to_lower_full(QString::fromStdString(stem));
        if (!lemmas.contains(lemma))
            lemmas << lemma;
    }
    return lemmas;
}

// Forms of every `stride`-th word of the list, made by the word's own suffix rules.
QStringList forms_of_every(const QByteArray &dic, const AffixRules &rules, int stride)
{
    QSet<QString> forms;
    const QList<QByteArray> lines = dic.split('\n');
    for (qsizetype i = 1; i < lines.size(); i += stride) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype slash = line.indexOf('/');
        const QString word = QString::fromUtf8(slash < 0 ? line : line.left(slash));
        const QByteArray flags = slash < 0 ? QByteArray() : line.mid(slash + 1);
        if (word.isEmpty())
            continue;
        forms << word;
        const std::u32string points = to_code_points(word);
        for (const auto &rule : rules.suffixes()) {
            if (!flags.contains(rule.flag) || !rule.condition_holds(points))
                continue;
            if (points.size() < rule.strip.size()
                || points.compare(points.size() - rule.strip.size(), rule.strip.size(), rule.strip) != 0)
                continue;
            std::u32string form = points.substr(0, points.size() - rule.strip.size());
            form += rule.affix;
            forms << from_code_points(form);
        }
    }
    QStringList sorted(forms.begin(), forms.end());
    sorted.sort();
    return sorted;
}

}  // namespace

class TestHunspellAgreement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void gives_hunspells_lemmas_data();
    void gives_hunspells_lemmas();

private:
    std::optional<SystemDictionary> files_;
    std::unique_ptr<Hunspell> hunspell_;
    std::unique_ptr<DictionaryGuesser> guesser_;
    QStringList forms_;
};

void TestHunspellAgreement::initTestCase()
{
    files_ = find_system_dictionary();
    if (!files_) {
        if (qEnvironmentVariable("CI") == u"true"_s)
            QFAIL("no uk_UA dictionary (Debian's hunspell-uk; scripts/setup installs it; CI=true: it must be there)");
        QSKIP("no uk_UA dictionary (Debian's hunspell-uk; scripts/setup installs it)");
    }
    hunspell_ = std::make_unique<Hunspell>(QFile::encodeName(files_->aff).constData(),
                                           QFile::encodeName(files_->dic).constData());
    QCOMPARE(QByteArray::fromStdString(hunspell_->get_dict_encoding()), QByteArray("UTF-8"));
    auto opened = DictionaryGuesser::open(files_->aff, files_->dic);
    if (auto *error = std::get_if<GuesserError>(&opened))
        QFAIL(qPrintable(error->description));
    guesser_ = std::get<std::unique_ptr<DictionaryGuesser>>(std::move(opened));

    QFile aff(files_->aff);
    QFile dic(files_->dic);
    QVERIFY(aff.open(QIODevice::ReadOnly) && dic.open(QIODevice::ReadOnly));
    const auto rules = AffixRules::read(aff.readAll(), files_->aff);
    QVERIFY(std::holds_alternative<AffixRules>(rules));
    forms_ = forms_of_every(dic.readAll(), std::get<AffixRules>(rules), 40);
    QVERIFY2(forms_.size() > 20'000, qPrintable(QString::number(forms_.size())));
}

void TestHunspellAgreement::gives_hunspells_lemmas_data()
{
    QTest::addColumn<int>("spelling");
    QTest::newRow("forms as made") << 0;
    QTest::newRow("forms capitalised") << 1;
    QTest::newRow("forms in upper case") << 2;
    QTest::newRow("forms with a letter more, mostly no word") << 3;
    QTest::newRow("forms with the last letter gone, some a word") << 4;
}

void TestHunspellAgreement::gives_hunspells_lemmas()
{
    QFETCH(int, spelling);
    qsizetype compared = 0;
    qsizetype found = 0;
    QStringList differences;
    for (qsizetype i = 0; i < forms_.size(); ++i) {
        QString word = forms_[i];
        switch (spelling) {
        case 1:
            word = word.left(1).toUpper() + word.mid(1);
            break;
        case 2:
            word = word.toUpper();
            break;
        case 3:
            word += QChar(u"аиюяіоєь"[i % 8]);
            break;
        case 4:
            word.chop(1);
            break;
        default:
            break;
        }
        if (word.isEmpty())
            continue;
        const QStringList expected = hunspell_lemmas(*hunspell_, word);
        const QStringList lemmas = guesser_->candidate_lemmas(word);
        ++compared;
        found += expected.isEmpty() ? 0 : 1;
        if (lemmas != expected && differences.size() < 200)
            differences << u"%1: %2 / Hunspell %3"_s.arg(word, lemmas.join(u' '), expected.join(u' '));
    }
    qInfo("%lld words compared, %lld with lemmas", qlonglong(compared), qlonglong(found));
    QVERIFY2(differences.isEmpty(), qPrintable(u"%1 differ:\n"_s.arg(differences.size()) + differences.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestHunspellAgreement)
#include "tst_hunspell_agreement.moc"
