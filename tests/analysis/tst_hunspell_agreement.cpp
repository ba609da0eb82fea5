// The reader of the system's Ukrainian dictionary against Hunspell's own stem() on the same
// files: for tens of thousands of forms made from the dictionary's words by its own suffix
// rules, capitalised and in upper case too, and for words that are no form of anything, both
// give the same lemmas in the same order. Hunspell is the reference here only; the program
// does not link it.
#include "analysis/affix_rules.h"
#include "analysis/code_points.h"
#include "analysis/dictionary_guesser.h"
#include "platform/platform.h"
#include "text/unicode_text.h"

#include "dictionary_files.h"

#include <hunspell.hxx>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <variant>

using velmora::analysis::AffixRules;
using velmora::analysis::DictionaryGuesser;
using velmora::analysis::from_code_points;
using velmora::analysis::GuesserError;
using velmora::analysis::to_code_points;
using namespace Qt::StringLiterals;

namespace {

// The two files of one dictionary, kept together because the affix rules only make sense with the
// word list whose flags refer to them.
struct SystemDictionary {
    QString aff;
    QString dic;
};

std::optional<SystemDictionary> find_system_dictionary()
{
    // The first folder that holds both files wins. A folder with only one of them is passed over,
    // so an affix file is never paired with the word list of another folder.
    for (const QString &dir : velmora::platform::hunspell_dictionary_dirs()) {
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
    // stem() takes and returns bytes in the dictionary's own encoding, while toStdString() gives
    // UTF-8. The helper therefore holds only for UTF-8 dictionaries: initTestCase() checks this
    // for the system's, and each small dictionary declares it.
    std::vector<std::string> stems = hunspell.stem(word.toStdString());
    const QString lower = velmora::text::to_lower_full(word);
    if (stems.empty() && lower != word)
        stems = hunspell.stem(lower.toStdString());
    QStringList lemmas;
    for (const std::string &stem : stems) {
        // Lower-casing comes before the duplicate check, so stems that differ only in case fall
        // together. The first one keeps its place, which matters because the tests compare the
        // order too.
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
    // Groups the rules by flag, so that each word looks only at its own classes. The lists hold
    // pointers, not copies, and are valid only as long as the rules they point to.
    QHash<char, QList<const velmora::analysis::SuffixRule *>> rules_of_flag;
    for (const auto &rule : rules.suffixes())
        rules_of_flag[rule.flag] << &rule;
    const QList<QByteArray> lines = dic.split('\n');
    for (qsizetype i = 1; i < lines.size(); i += stride) {
        const QByteArray line = lines[i].trimmed();
        // The word stands before the first slash and its flags after it: "книга/A" gives книга and
        // A. A line without a slash is a word without flags, and only the word itself is added.
        const qsizetype slash = line.indexOf('/');
        const QString word = QString::fromUtf8(slash < 0 ? line : line.left(slash));
        const QByteArray flags = slash < 0 ? QByteArray() : line.mid(slash + 1);
        if (word.isEmpty())
            continue;
        forms << word;
        // The ending is compared and cut in code points, the unit in which the rules hold their
        // strings.
        const std::u32string points = to_code_points(word);
        // Each byte is one flag. A flag without suffix rules gets an empty list from value() and
        // adds nothing.
        for (const char flag : flags) {
            for (const velmora::analysis::SuffixRule *rule : rules_of_flag.value(flag)) {
                const std::u32string_view strip = rules.strip(*rule);
                // The rule applies if its condition holds and the word really ends in the letters
                // to strip. The length test must come before the comparison, whose unsigned
                // subtraction would wrap for a word shorter than the ending.
                if (!rules.condition_holds(*rule, points) || points.size() < strip.size()
                    || points.compare(points.size() - strip.size(), strip.size(), strip) != 0)
                    continue;
                // With strip а and affix и, книга becomes книг and then книги.
                std::u32string form = points.substr(0, points.size() - strip.size());
                form += rules.affix(*rule);
                forms << from_code_points(form);
            }
        }
    }
    // The iteration order of a QSet can change from run to run. Sorting fixes each form's index,
    // from which one of the spellings picks the letter it adds.
    QStringList sorted(forms.begin(), forms.end());
    sorted.sort();
    return sorted;
}

}  // namespace

class TestHunspellAgreement : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, and runs none of them if it fails.
    void initTestCase();
    void gives_hunspells_lemmas_data();
    void gives_hunspells_lemmas();
    void agrees_on_small_dictionaries_data();
    void agrees_on_small_dictionaries();

private:
    std::optional<SystemDictionary> files_;
    std::unique_ptr<Hunspell> hunspell_;
    // Stays null when the system has no dictionary; gives_hunspells_lemmas() takes that as its
    // sign to skip or fail.
    std::unique_ptr<DictionaryGuesser> guesser_;
    QStringList forms_;
};

void TestHunspellAgreement::initTestCase()
{
    // Without the system's dictionary only the small dictionaries are compared.
    files_ = find_system_dictionary();
    if (!files_)
        return;
    // The encoded paths are temporaries that live until the end of this statement, so the pointers
    // are good for the constructor call only.
    hunspell_ = std::make_unique<Hunspell>(QFile::encodeName(files_->aff).constData(),
                                           QFile::encodeName(files_->dic).constData());
    QCOMPARE(QByteArray::fromStdString(hunspell_->get_dict_encoding()), QByteArray("UTF-8"));
    auto opened = DictionaryGuesser::open(files_->aff, files_->dic);
    if (auto *error = std::get_if<GuesserError>(&opened))
        QFAIL(qPrintable(error->description));
    guesser_ = std::get<std::unique_ptr<DictionaryGuesser>>(std::move(opened));

    // The files are read a second time here, because making forms takes the raw rules and word
    // list, not the finished guesser.
    QFile aff(files_->aff);
    QFile dic(files_->dic);
    QVERIFY(aff.open(QIODevice::ReadOnly) && dic.open(QIODevice::ReadOnly));
    const auto rules = AffixRules::read(aff.readAll(), files_->aff);
    QVERIFY(std::holds_alternative<AffixRules>(rules));
    forms_ = forms_of_every(dic.readAll(), std::get<AffixRules>(rules), 160);
    // Guards against an empty success: with few or no forms the comparison would pass without
    // having shown anything.
    QVERIFY2(forms_.size() > 10'000, qPrintable(QString::number(forms_.size())));
}

void TestHunspellAgreement::gives_hunspells_lemmas_data()
{
    // The number selects the case in the switch of gives_hunspells_lemmas(); 0 falls to the
    // default and leaves the form as it is.
    QTest::addColumn<int>("spelling");
    QTest::newRow("forms as made") << 0;
    QTest::newRow("forms capitalised") << 1;
    QTest::newRow("forms in upper case") << 2;
    QTest::newRow("forms with a letter more, mostly no word") << 3;
    QTest::newRow("forms with the last letter gone, some a word") << 4;
}

void TestHunspellAgreement::gives_hunspells_lemmas()
{
    if (!guesser_) {
        if (qEnvironmentVariable("CI") == u"true"_s)
            QFAIL("no uk_UA dictionary (Debian's hunspell-uk; scripts/setup installs it; CI=true: it must be there)");
        QSKIP("no uk_UA dictionary (Debian's hunspell-uk; scripts/setup installs it)");
    }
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
            // The added letter follows from the form's index alone: form 0 gets а, form 1 gets и,
            // form 8 gets а again. A difference can thus be reproduced.
            word += QChar(u"аиюяіоєь"[i % 8]);
            break;
        case 4:
            word.chop(1);
            break;
        default:
            break;
        }
        // A form of one letter is empty once its last letter has been cut off.
        if (word.isEmpty())
            continue;
        const QStringList expected = hunspell_lemmas(*hunspell_, word);
        const QStringList lemmas = guesser_->candidate_lemmas(word);
        ++compared;
        found += expected.isEmpty() ? 0 : 1;
        // At most 200 differences are kept, to hold the message to a readable length; the count it
        // reports stops there as well.
        if (lemmas != expected && differences.size() < 200)
            differences << u"%1: %2 / Hunspell %3"_s.arg(word, lemmas.join(u' '), expected.join(u' '));
    }
    // Shows how many of the words Hunspell knew, since agreement on words unknown to both says
    // little.
    qInfo("%lld words compared, %lld with lemmas", qlonglong(compared), qlonglong(found));
    QVERIFY2(differences.isEmpty(), qPrintable(u"%1 differ:\n"_s.arg(differences.size()) + differences.join(u'\n')));
}

void TestHunspellAgreement::agrees_on_small_dictionaries_data()
{
    QTest::addColumn<QByteArray>("aff");
    QTest::addColumn<QByteArray>("dic");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("lemmas");

    const QByteArray plural = "SET UTF-8\nSFX A Y 1\nSFX A а и а\n";
    QTest::newRow("a stress mark in the word list is ignored")
        << "SET UTF-8\nIGNORE \u0301\nSFX A Y 1\nSFX A а и а\n"_ba
        << "1\nкни\u0301га/A\n"_ba << u"книги"_s << QStringList{u"книга"_s};
    QTest::newRow("a stress mark in a rule is ignored") << "SET UTF-8\nIGNORE \u0301\nSFX A Y 1\nSFX A а и\u0301 а\n"_ba
                                                        << "1\nкнига/A\n"_ba << u"книги"_s << QStringList{u"книга"_s};
    // ICONV turns ґанку into ганку, which the rule leads back to ганок. The lemma keeps the г of
    // the word list.
    QTest::newRow("the input is converted first") << "SET UTF-8\nICONV 1\nICONV ґ г\nSFX B Y 1\nSFX B ок ку ок\n"_ba
                                                  << "1\nганок/B\n"_ba << u"ґанку"_s << QStringList{u"ганок"_s};
    QTest::newRow("lines that end in CR LF")
        << plural << "1\r\nкнига/A\r\n"_ba << u"книги"_s << QStringList{u"книга"_s};
    // In замок the letter before ок is м, so the first rule holds and gives замку.
    QTest::newRow("a condition on the letter before the ending, met")
        << "SET UTF-8\nSFX A Y 2\nSFX A ок ку [^з]ок\nSFX A 0 у зок\n"_ba
        << "2\nзамок/A\nвізок/A\n"_ba << u"замку"_s << QStringList{u"замок"_s};
    // In візок that letter is з, so only the second rule applies. It strips nothing and makes
    // візоку, which leaves візку without a lemma.
    QTest::newRow("a condition on the letter before the ending, not met")
        << "SET UTF-8\nSFX A Y 2\nSFX A ок ку [^з]ок\nSFX A 0 у зок\n"_ba
        << "2\nзамок/A\nвізок/A\n"_ba << u"візку"_s << QStringList{};
    QTest::newRow("a rule of another class does not apply")
        << "SET UTF-8\nSFX A Y 1\nSFX A а и а\nSFX B Y 1\nSFX B 0 у .\n"_ba
        << "1\nкнига/B\n"_ba << u"книги"_s << QStringList{};
    // Both мат with и added and мата with а replaced give мати.
    QTest::newRow("one ending in two classes: the later class first")
        << "SET UTF-8\nSFX A Y 1\nSFX A а и а\nSFX B Y 1\nSFX B 0 и .\n"_ba
        << "2\nмата/A\nмат/B\n"_ba << u"мати"_s << QStringList{u"мат"_s, u"мата"_s};
    // Here маті is an entry of its own and also мати with ти replaced by ті. The entry мат gives
    // no lemma, as its class makes мати, not маті.
    QTest::newRow("the word itself first, then the shorter ending first")
        << "SET UTF-8\nSFX A Y 1\nSFX A 0 и .\nSFX B Y 1\nSFX B ти ті ти\n"_ba
        << "3\nматі\nмат/A\nмати/B\n"_ba << u"маті"_s << QStringList{u"маті"_s, u"мати"_s};
    // Stripping я from the word я leaves nothing to carry the affix, and neither reader accepts
    // such a form.
    QTest::newRow("nothing of the word is left before the ending") << "SET UTF-8\nSFX A Y 1\nSFX A я ия я\n"_ba
                                                                   << "1\nя/A\n"_ba << u"ия"_s << QStringList{};
    QTest::newRow("a word of capitals inside has a capitalised homonym")
        << plural << "1\nДонНУ\n"_ba << u"Донну"_s << QStringList{u"донну"_s};
    QTest::newRow("an abbreviation with flags has a capitalised homonym")
        << "SET UTF-8\nSFX A Y 1\nSFX A 0 і .\n"_ba
        << "1\nВАЗ/A\n"_ba << u"Вазі"_s << QStringList{u"ваз"_s};
    QTest::newRow("an abbreviation without flags has none") << plural << "1\nКА\n"_ba << u"Ка"_s << QStringList{};
    QTest::newRow("an upper-case word with an apostrophe")
        << "SET UTF-8\nSFX B Y 1\nSFX B о а о\n"_ba
        << "1\nм'ясо/B\n"_ba << u"М'ЯСА"_s << QStringList{u"м'ясо"_s};
    // The lower-case києва is not enough here, as the entry is Київ: the ending їв gives way to
    // єва, and the lemma comes back in lower case.
    QTest::newRow("an upper-case word finds a proper noun") << "SET UTF-8\nSFX C Y 1\nSFX C їв єва їв\n"_ba
                                                            << "1\nКиїв/C\n"_ba << u"КИЄВА"_s << QStringList{u"київ"_s};
}

void TestHunspellAgreement::agrees_on_small_dictionaries()
{
    QFETCH(QByteArray, aff);
    QFETCH(QByteArray, dic);
    QFETCH(QString, word);
    QFETCH(QStringList, lemmas);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString aff_path = dir.filePath(u"uk_UA.aff"_s);
    const QString dic_path = dir.filePath(u"uk_UA.dic"_s);
    QVERIFY(velmora::testing::write_dictionary(dir.path(), aff, dic));
    Hunspell hunspell(QFile::encodeName(aff_path).constData(), QFile::encodeName(dic_path).constData());
    auto opened = DictionaryGuesser::open(aff_path, dic_path);
    if (auto *error = std::get_if<GuesserError>(&opened))
        QFAIL(qPrintable(error->description));
    const auto &guesser = std::get<std::unique_ptr<DictionaryGuesser>>(opened);
    // Both sides are held against the written list, not just against each other, so a mistake they
    // shared would still fail.
    QCOMPARE(hunspell_lemmas(hunspell, word), lemmas);
    QCOMPARE(guesser->candidate_lemmas(word), lemmas);
}

QTEST_GUILESS_MAIN(TestHunspellAgreement)
#include "tst_hunspell_agreement.moc"
