// The word list read in place: lookups in a list sorted, sorted but here and there, or not at
// all, against the same words in a plain multimap; the odd lines and the words made while
// reading; and the index of the system's list.
#include "analysis/word_list.h"
#include "platform/platform.h"

#include "dictionary_files.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <variant>

using velmora::analysis::GuesserError;
using velmora::analysis::HiddenHomonym;
using velmora::analysis::WordList;
using velmora::testing::write_file;
using namespace Qt::StringLiterals;

namespace {

struct Line {
    QByteArray word;
    QByteArray flags;
};

std::string_view view(const QByteArray &bytes) { return {bytes.constData(), std::size_t(bytes.size())}; }

QByteArray dic_of(const std::vector<Line> &lines)
{
    QByteArray dic = QByteArray::number(qsizetype(lines.size())) + '\n';
    for (const Line &line : lines)
        dic += line.word + (line.flags.isEmpty() ? QByteArray() : '/' + line.flags) + '\n';
    return dic;
}

// Words of two to six letters from a few that sort apart in bytes and in dictionaries: ґ and
// г, ь and я, capitals, the hyphen and the apostrophe. Sorted by their bytes.
std::vector<Line> made_up_words(int count, QRandomGenerator &random)
{
    const QList<QByteArray> letters{"а", "б", "г", "ґ", "и", "і", "ї", "я", "ь", "К", "Ґ", "-", "'"};
    std::vector<Line> lines;
    for (int i = 0; i < count; ++i) {
        QByteArray word = letters[random.bounded(int(letters.size()) - 4)];
        const int length = 1 + random.bounded(5);
        for (int j = 0; j < length; ++j)
            word += letters[random.bounded(int(letters.size()))];
        lines.push_back({word, random.bounded(3) == 0 ? QByteArray() : QByteArray(1, char('A' + random.bounded(4)))});
    }
    std::stable_sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) { return a.word < b.word; });
    return lines;
}

std::unique_ptr<WordList> open_list(const QString &path, const std::vector<QByteArray> &ignored = {},
                                    const HiddenHomonym &hidden = {})
{
    auto opened = WordList::open(path, ignored, hidden);
    if (auto *list = std::get_if<std::unique_ptr<WordList>>(&opened))
        return std::move(*list);
    qWarning().noquote() << std::get<GuesserError>(opened).description;
    return nullptr;
}

// A list of dozens of lines, and among them the odd ones: lines out of the list's order, a
// stress mark to ignore, CRLF, a blank line, no newline at the end, and words with hidden
// homonyms.
std::unique_ptr<WordList> open_odd_lines(const QTemporaryDir &dir)
{
    QByteArray dic = "99\nабат\nбак/A\nбак/B\nялина/C\n";
    for (int i = 0; i < 70; ++i)
        dic += "в"_ba + char('a' + i / 26) + char('a' + i % 26) + '\n';  // в then Latin: after вага
    dic.replace("ялина/C\n", "ялина/C\nвага\n");
    dic += "\nгать/D\r\nґанок\nді\xCC\x81м/E\nжито\nкафÉ\nмʼяч\nьяк";
    const QString path = dir.filePath(u"words.dic"_s);
    if (!write_file(path, dic))
        return nullptr;
    const HiddenHomonym hidden = [](std::string_view w, bool) -> std::optional<QByteArray> {
        const std::map<std::string_view, QByteArray> homonyms{
            {"бак", "Бак"_ba}, {"ялина", "ЯлИна"_ba}, {"мʼяч", "Мʼяч"_ba}, {"кафÉ", "Кафé"_ba}, {"дім", "Дім"_ba}};
        const auto found = homonyms.find(w);
        return found == homonyms.end() ? std::nullopt : std::optional<QByteArray>(found->second);
    };
    return open_list(path, {"\xCC\x81"_ba}, hidden);
}

}  // namespace

class TestWordList : public QObject {
    Q_OBJECT

private slots:
    void finds_what_a_multimap_finds_data();
    void finds_what_a_multimap_finds();
    void finds_odd_lines_and_made_ones_data();
    void finds_odd_lines_and_made_ones();
    void counts_every_line_and_every_made_word();
    void keeps_four_bytes_a_word_for_the_system_list();
};

void TestWordList::finds_what_a_multimap_finds_data()
{
    QTest::addColumn<QString>("arrangement");
    QTest::addRow("in order") << u"sorted"_s;
    QTest::addRow("one line in forty out of place") << u"some moved"_s;
    QTest::addRow("a block moved to the end") << u"block moved"_s;
    QTest::addRow("reversed") << u"reversed"_s;
    QTest::addRow("no order at all") << u"shuffled"_s;
}

void TestWordList::finds_what_a_multimap_finds()
{
    QFETCH(QString, arrangement);
    QRandomGenerator random(20270101);
    std::vector<Line> lines = made_up_words(4000, random);
    if (arrangement == u"some moved"_s) {
        for (int i = 0; i < 100; ++i) {
            const std::size_t from = random.bounded(quint32(lines.size()));
            const Line moved = lines[from];
            lines.erase(lines.begin() + std::ptrdiff_t(from));
            lines.insert(lines.begin() + random.bounded(quint32(lines.size())), moved);
        }
    } else if (arrangement == u"block moved"_s) {
        std::rotate(lines.begin() + 1000, lines.begin() + 1300, lines.end());
    } else if (arrangement == u"reversed"_s) {
        std::reverse(lines.begin(), lines.end());
    } else if (arrangement == u"shuffled"_s) {
        std::shuffle(lines.begin(), lines.end(), random);
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"words.dic"_s);
    QVERIFY(write_file(path, dic_of(lines)));
    // As Hunspell's: a word with a capital after its first letter has a homonym in small
    // letters but the first.
    const HiddenHomonym hidden = [](std::string_view w, bool) -> std::optional<QByteArray> {
        const QString word = QString::fromUtf8(w.data(), qsizetype(w.size()));
        if (word.size() < 2 || word.mid(1).toLower() == word.mid(1))
            return std::nullopt;
        return (word.left(1).toUpper() + word.mid(1).toLower()).toUtf8();
    };
    const std::unique_ptr<WordList> list = open_list(path, {}, hidden);
    QVERIFY(list);

    std::multimap<QByteArray, QByteArray> expected;
    int homonyms = 0;
    for (const Line &line : lines) {
        expected.emplace(line.word, line.flags);
        if (const std::optional<QByteArray> homonym = hidden(view(line.word), !line.flags.isEmpty())) {
            expected.emplace(*homonym, line.flags);
            ++homonyms;
        }
    }
    QVERIFY(homonyms > 400);
    const auto has = [&expected](const QByteArray &word, char flag) {
        const auto [from, to] = expected.equal_range(word);
        return std::any_of(from, to, [flag](const auto &entry) { return flag == 0 || entry.second.contains(flag); });
    };
    // Every word, and words one letter longer or shorter, which mostly are not there.
    int found = 0;
    for (const Line &line : lines) {
        const QByteArray homonym = hidden(view(line.word), false).value_or(QByteArray());
        for (const QByteArray &word : {line.word, line.word + "а", line.word.chopped(1), "ь" + line.word, homonym,
                                       QString::fromUtf8(line.word).toUpper().toUtf8()}) {
            if (word.isEmpty())
                continue;
            for (const char flag : {'\0', 'A', 'B', 'C', 'D'}) {
                const bool there = has(word, flag);
                if (list->contains(view(word), flag) != there)
                    QFAIL(qPrintable(
                        u"%1 with flag %2: expected %3"_s.arg(QString::fromUtf8(word), QChar(flag ? flag : '-'))
                            .arg(there)));
                found += there;
            }
        }
    }
    QVERIFY(found > 4000);
    QVERIFY(!list->contains(""));
}

void TestWordList::finds_odd_lines_and_made_ones_data()
{
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<char>("flag");
    QTest::addColumn<bool>("found");

    QTest::newRow("a word in order") << "бак"_ba << '\0' << true;
    QTest::newRow("a word in order, with its flag") << "бак"_ba << 'A' << true;
    QTest::newRow("a word in order, flag on a later line of the same word") << "бак"_ba << 'B' << true;
    QTest::newRow("a flag no line of the word has") << "бак"_ba << 'Z' << false;
    QTest::newRow("a word out of order") << "ялина"_ba << 'C' << true;
    QTest::newRow("a word just after the one out of order") << "вага"_ba << '\0' << true;
    QTest::newRow("last line, without a newline") << "ьяк"_ba << '\0' << true;
    QTest::newRow("after CRLF") << "гать"_ba << 'D' << true;
    QTest::newRow("ґ found by its own bytes") << "ґанок"_ba << '\0' << true;
    QTest::newRow("г where only ґ is written") << "ганок"_ba << '\0' << false;
    QTest::newRow("stress mark removed from the word") << "дім"_ba << 'E' << true;
    QTest::newRow("the word as written with its stress mark") << "ді\xCC\x81м"_ba << '\0' << false;
    QTest::newRow("hidden homonym of a word in order") << "Бак"_ba << 'A' << true;
    QTest::newRow("hidden homonym with a flag its word lacks") << "Бак"_ba << 'C' << false;
    QTest::newRow("hidden homonym of a word out of order") << "ЯлИна"_ba << 'C' << true;
    QTest::newRow("hidden homonym of a word with the modifier apostrophe") << "Мʼяч"_ba << '\0' << true;
    QTest::newRow("hidden homonym of a word with a letter the order does not fold") << "Кафé"_ba << '\0' << true;
    QTest::newRow("hidden homonym of a word that lost its stress mark") << "Дім"_ba << 'E' << true;
    QTest::newRow("between two words") << "бал"_ba << '\0' << false;
    QTest::newRow("before the first word") << "а"_ba << '\0' << false;
    QTest::newRow("after the last word") << "ьяка"_ba << '\0' << false;
}

void TestWordList::finds_odd_lines_and_made_ones()
{
    QFETCH(QByteArray, word);
    QFETCH(char, flag);
    QFETCH(bool, found);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::unique_ptr<WordList> list = open_odd_lines(dir);
    QVERIFY(list);
    QCOMPARE(list->contains(view(word), flag), found);
}

void TestWordList::counts_every_line_and_every_made_word()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::unique_ptr<WordList> list = open_odd_lines(dir);
    QVERIFY(list);
    // 81 lines as they stand (the blank one is none); made: дім from its line, and the hidden
    // homonyms of both lines of бак, of ялина, кафÉ, мʼяч and дім.
    QCOMPARE(list->size(), std::size_t(88));
}

void TestWordList::keeps_four_bytes_a_word_for_the_system_list()
{
    const QString path = QDir(velmora::platform::hunspell_dictionary_dirs().value(0)).filePath(u"uk_UA.dic"_s);
    if (!QFile::exists(path))
        QSKIP(qPrintable(u"no %1 (Debian's hunspell-uk; scripts/setup installs it)"_s.arg(path)));
    const std::unique_ptr<WordList> list = open_list(path, {"\xCC\x81"_ba});
    QVERIFY(list);
    QVERIFY(list->size() > 300000);
    // The index, and the few lines made while reading (those that lost a stress mark): the
    // file itself stays mapped, out of the heap.
    QVERIFY2(list->memory_bytes() < list->size() * 4 + (256 << 10), qPrintable(QString::number(list->memory_bytes())));
    QVERIFY(list->contains("книга"));
    QVERIFY(list->contains("м'ясо"));
    QVERIFY(!list->contains("кврпщаю"));
}

QTEST_GUILESS_MAIN(TestWordList)
#include "tst_word_list.moc"
