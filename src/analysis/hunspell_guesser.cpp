#include "analysis/hunspell_guesser.h"

#include "text/query_word.h"
#include "text/unicode_text.h"

#include <hunspell.hxx>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <string>
#include <vector>

namespace velmora::analysis {

namespace {

// Hunspell's names for the character sets an .aff file may SET, as ICU (behind Qt's
// converters) knows them: "ISO8859-5" is ISO-8859-5, "microsoft-cp1251" is windows-1251.
QByteArray converter_name(const std::string &set)
{
    QByteArray name = QByteArray::fromStdString(set).trimmed();
    if (name.isEmpty())
        return QByteArrayLiteral("ISO-8859-1");  // Hunspell's default without SET
    if (name.startsWith("ISO8859-"))
        return "ISO-8859-" + name.sliced(8);
    if (name.startsWith("microsoft-cp"))
        return "windows-" + name.sliced(12);
    return name;
}

// Hunspell 1.7.1 sets up a table shared by all its objects when one of a UTF-8 dictionary is
// made, and frees it when the last one goes, without a lock: objects are made and destroyed
// one at a time.
std::mutex &lifetime_mutex()
{
    static std::mutex mutex;
    return mutex;
}

bool is_readable_file(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

}  // namespace

QStringList system_dictionary_dirs()
{
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell"),
            QStringLiteral("/usr/share/myspell/dicts")};
}

std::variant<std::unique_ptr<HunspellGuesser>, GuesserError> HunspellGuesser::open(const QString &aff_path,
                                                                                  const QString &dic_path)
{
    // Hunspell itself only prints a line to standard error for a missing file and then
    // knows no word.
    for (const QString &path : {aff_path, dic_path}) {
        if (!is_readable_file(path))
            return GuesserError{QStringLiteral("no readable dictionary file at %1").arg(path)};
    }
    std::unique_lock lifetime(lifetime_mutex());
    auto hunspell = std::make_unique<Hunspell>(QFile::encodeName(aff_path).constData(),
                                               QFile::encodeName(dic_path).constData());
    const QByteArray encoding = converter_name(hunspell->get_dict_encoding());
    if (!QStringEncoder(encoding.constData()).isValid() || !QStringDecoder(encoding.constData()).isValid()) {
        hunspell.reset();
        return GuesserError{QStringLiteral("the character set %1 of %2 is not supported")
                                .arg(QString::fromLatin1(encoding), aff_path)};
    }
    lifetime.unlock();
    return std::unique_ptr<HunspellGuesser>(new HunspellGuesser(std::move(hunspell), encoding));
}

std::unique_ptr<LemmaGuesser> HunspellGuesser::load_from(const QStringList &dirs)
{
    for (const QString &dir : dirs) {
        const QDir folder(dir);
        const QString aff = folder.filePath(QStringLiteral("uk_UA.aff"));
        const QString dic = folder.filePath(QStringLiteral("uk_UA.dic"));
        if (!is_readable_file(aff) || !is_readable_file(dic))
            continue;
        auto opened = open(aff, dic);
        if (auto *guesser = std::get_if<std::unique_ptr<HunspellGuesser>>(&opened))
            return std::move(*guesser);
    }
    return nullptr;
}

std::unique_ptr<LemmaGuesser> HunspellGuesser::load_system() { return load_from(system_dictionary_dirs()); }

HunspellGuesser::HunspellGuesser(std::unique_ptr<Hunspell> hunspell, const QByteArray &encoding)
    : hunspell_(std::move(hunspell)), encoding_(encoding)
{
}

HunspellGuesser::~HunspellGuesser()
{
    const std::lock_guard lifetime(lifetime_mutex());
    hunspell_.reset();
}

QString HunspellGuesser::dictionary_encoding() const { return QString::fromLatin1(encoding_); }

QStringList HunspellGuesser::candidate_lemmas(const QString &input) const
{
    if (input.size() > MAX_WORD_CHARS * 4)  // stress marks and spaces may come off, not more
        return {};
    const QString word = text::extract_query_word(input);
    if (word.isEmpty() || word.size() > MAX_WORD_CHARS)
        return {};
    QStringList lemmas = stems_of(word);
    if (lemmas.isEmpty()) {
        const QString lower = text::to_lower_full(word);
        if (lower != word)
            lemmas = stems_of(lower);
    }
    return lemmas;
}

QStringList HunspellGuesser::stems_of(const QString &word) const
{
    // Converters of their own for each call: an ICU converter's error flag outlives
    // resetState() (Qt 6.4), so a shared one would refuse every word after the first that
    // failed to convert.
    QStringEncoder to_dictionary(encoding_.constData(), QStringConverter::Flag::Stateless);
    QStringDecoder from_dictionary(encoding_.constData(), QStringConverter::Flag::Stateless);
    const QByteArray encoded = to_dictionary.encode(word);
    // A letter that the dictionary's character set cannot hold: no word of it has that form.
    if (to_dictionary.hasError() || QString(from_dictionary.decode(encoded)) != word)
        return {};
    std::vector<std::string> stems;
    {
        const std::lock_guard lock(mutex_);
        stems = hunspell_->stem(encoded.toStdString());
    }
    QStringList lemmas;
    for (const std::string &stem : stems) {
        const QString lemma = text::to_lower_full(QString(from_dictionary.decode(QByteArrayView(stem))));
        if (!lemma.isEmpty() && !lemmas.contains(lemma))
            lemmas << lemma;
    }
    return lemmas;
}

}  // namespace velmora::analysis
