#include "analysis/dictionary_guesser.h"

#include "analysis/analysis_log.h"
#include "analysis/code_points.h"
#include "platform/platform.h"
#include "text/query_word.h"
#include "text/unicode_text.h"

#include <QChar>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <optional>

namespace velmora::analysis {

namespace {

bool is_readable_file(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

// The ways Hunspell sorts a word by its capitals.
enum class Capitals { none, initial, all, mixed };

Capitals capitals_of(const std::u32string &word)
{
    std::size_t upper = 0;
    std::size_t caseless = 0;
    for (char32_t c : word) {
        if (QChar::isUpper(c))
            ++upper;
        else if (QChar::toLower(c) == c && QChar::toUpper(c) == c)
            ++caseless;
    }
    if (upper == 0)
        return Capitals::none;
    if (upper == 1 && QChar::isUpper(word.front()))
        return Capitals::initial;
    if (upper + caseless == word.size())
        return Capitals::all;
    return Capitals::mixed;
}

// The dictionary's character set, kept by value, so that the hidden homonyms the word list
// works out on its lookups do not depend on the rules it was read with.
struct Charset {
    QByteArray name;
    bool utf8 = true;

    static Charset of(const AffixRules &rules) { return {rules.encoding(), rules.is_utf8()}; }
};

// Text in the dictionary's character set and back. Converters of their own for each call: an
// ICU converter's error flag outlives resetState() (Qt 6.4), so a shared one would refuse
// every word after one that failed.
std::optional<QByteArray> to_dictionary(const QString &text, const Charset &charset)
{
    if (charset.utf8)
        return text.toUtf8();
    QStringEncoder encoder(charset.name.constData(), QStringConverter::Flag::Stateless);
    QStringDecoder decoder(charset.name.constData(), QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(text);
    // A letter that the character set cannot hold comes out as another, or as a substitute.
    if (encoder.hasError() || QString(decoder.decode(bytes)) != text)
        return std::nullopt;
    return bytes;
}

std::optional<QString> from_dictionary(QByteArrayView bytes, const Charset &charset)
{
    if (charset.utf8)
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(charset.name.constData(), QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Whether every letter of `word` is ASCII or Cyrillic, which lower-case letter by letter, as Qt
// does: no special casing applies to them.
bool cased_letter_by_letter(const QString &word)
{
    return std::all_of(word.begin(), word.end(),
                       [](QChar c) { return c.unicode() < 0x80 || (c.unicode() >= 0x400 && c.unicode() <= 0x52F); });
}

// The word in lower case with its first letter a capital. Through Qt where that is the same as
// ICU's full lower case: the hidden homonyms of the whole list are worked out at open, and
// ICU's case mapping code would then stay in memory all day (0.25 MiB).
QString capitalised_lower(const QString &word)
{
    std::u32string points = to_code_points(cased_letter_by_letter(word) ? word.toLower() : text::to_lower_full(word));
    if (!points.empty())
        points.front() = QChar::toUpper(points.front());
    return from_code_points(points);
}

}  // namespace

std::variant<std::unique_ptr<DictionaryGuesser>, GuesserError> DictionaryGuesser::open(const QString &aff_path,
                                                                                       const QString &dic_path)
{
    for (const QString &path : {aff_path, dic_path}) {
        if (!is_readable_file(path))
            return GuesserError{QStringLiteral("no readable dictionary file at %1").arg(path)};
    }
    QFile aff(aff_path);
    if (!aff.open(QIODevice::ReadOnly))
        return GuesserError{QStringLiteral("%1 cannot be read (%2)").arg(aff_path, aff.errorString())};
    // The rules are read whole, so their size is checked first, and again by what is read
    // (the file may grow meanwhile).
    const auto too_large = [&aff_path] {
        return GuesserError{QStringLiteral("%1: is larger than %2 MiB").arg(aff_path).arg(MAX_AFFIX_FILE_BYTES >> 20)};
    };
    if (aff.size() > MAX_AFFIX_FILE_BYTES)
        return too_large();
    const QByteArray affix_text = aff.read(MAX_AFFIX_FILE_BYTES + 1);
    if (affix_text.size() > MAX_AFFIX_FILE_BYTES)
        return too_large();
    auto rules = AffixRules::read(affix_text, aff_path);
    if (const auto *error = std::get_if<GuesserError>(&rules))
        return *error;
    AffixRules &read = std::get<AffixRules>(rules);

    const Charset charset = Charset::of(read);
    std::vector<QByteArray> ignored;
    for (char32_t c : read.ignored()) {
        const std::optional<QByteArray> bytes = to_dictionary(from_code_points(std::u32string(1, c)), charset);
        if (bytes && !bytes->isEmpty())
            ignored.push_back(*bytes);
    }
    // As Hunspell does for a word of two capitals or more that is not all capitals, and for an
    // all-capital one with flags: the same word capitalised, with the same flags.
    const HiddenHomonym hidden_homonym = [charset](std::string_view word, bool has_flags) -> std::optional<QByteArray> {
        const QByteArrayView bytes(word.data(), qsizetype(word.size()));
        const std::optional<QString> text = from_dictionary(bytes, charset);
        if (!text)
            return std::nullopt;
        const Capitals capitals = capitals_of(to_code_points(*text));
        if (capitals != Capitals::mixed && !(capitals == Capitals::all && has_flags))
            return std::nullopt;
        std::optional<QByteArray> capitalised = to_dictionary(capitalised_lower(*text), charset);
        if (!capitalised || capitalised->isEmpty() || *capitalised == bytes)
            return std::nullopt;
        return capitalised;
    };
    auto words = WordList::open(dic_path, ignored, hidden_homonym);
    if (const auto *error = std::get_if<GuesserError>(&words))
        return *error;
    return std::unique_ptr<DictionaryGuesser>(
        new DictionaryGuesser(std::move(read), std::get<std::unique_ptr<WordList>>(std::move(words))));
}

std::unique_ptr<LemmaGuesser> DictionaryGuesser::load_from(const QStringList &dirs)
{
    for (const QString &dir : dirs) {
        const QDir folder(dir);
        const QString aff = folder.filePath(QStringLiteral("uk_UA.aff"));
        const QString dic = folder.filePath(QStringLiteral("uk_UA.dic"));
        if (!is_readable_file(aff) || !is_readable_file(dic))
            continue;
        auto opened = open(aff, dic);
        if (auto *guesser = std::get_if<std::unique_ptr<DictionaryGuesser>>(&opened))
            return std::move(*guesser);
        qCWarning(analysis_log).noquote()
            << "no lemma guesses from this dictionary:" << std::get<GuesserError>(opened).description;
    }
    return nullptr;
}

std::unique_ptr<LemmaGuesser> DictionaryGuesser::load_system()
{
    return load_from(platform::hunspell_dictionary_dirs());
}

DictionaryGuesser::DictionaryGuesser(AffixRules rules, std::unique_ptr<WordList> words)
    : rules_(std::move(rules)), words_(std::move(words))
{ }

QString DictionaryGuesser::dictionary_encoding() const { return QString::fromLatin1(rules_.encoding()); }

QStringList DictionaryGuesser::candidate_lemmas(const QString &input) const
{
    if (input.size() > MAX_WORD_CHARS * 4)  // stress marks and spaces may come off, not more
        return {};
    const QString word = text::extract_query_word(input);
    if (word.isEmpty() || word.size() > MAX_WORD_CHARS)
        return {};
    QStringList found = stems(word);
    if (found.isEmpty()) {
        const QString lower = text::to_lower_full(word);
        if (lower != word)
            found = stems(lower);
    }
    QStringList lemmas;
    for (const QString &stem : std::as_const(found)) {
        const QString lemma = text::to_lower_full(stem);
        if (!lemma.isEmpty() && !lemmas.contains(lemma))
            lemmas << lemma;
    }
    return lemmas;
}

QStringList DictionaryGuesser::stems(const QString &word) const
{
    const std::u32string written = to_code_points(word);
    if (written.empty())
        return {};
    QStringList found;
    switch (capitals_of(written)) {
    case Capitals::none:
    case Capitals::mixed:
        add_stems_as_written(written, found);
        break;
    case Capitals::initial:
        add_stems_as_written(to_code_points(text::to_lower_full(word)), found);
        add_stems_as_written(written, found);
        break;
    case Capitals::all: {
        add_stems_as_written(written, found);
        add_stems_as_written(to_code_points(text::to_lower_full(word)), found);
        add_stems_as_written(to_code_points(capitalised_lower(word)), found);
        break;
    }
    }
    return found;
}

void DictionaryGuesser::add_stems_as_written(const std::u32string &word, QStringList &found) const
{
    const std::u32string prepared = rules_.prepare(word);
    if (prepared.empty())
        return;
    // A letter that the dictionary's character set cannot hold: no word of it has that form.
    const Charset charset = Charset::of(rules_);
    const auto encode = [&charset](const std::u32string &text) -> std::optional<std::string> {
        const std::optional<QByteArray> bytes = to_dictionary(from_code_points(text), charset);
        return bytes ? std::optional<std::string>(bytes->toStdString()) : std::nullopt;
    };
    const std::optional<std::string> whole = encode(prepared);
    if (!whole)
        return;
    if (words_->contains(*whole))
        found << from_code_points(prepared);

    // Ever longer endings, as Hunspell tries them; something of the word stays before each.
    const std::size_t size = prepared.size();
    for (std::size_t length = 0; length < size && length <= rules_.longest_affix(); ++length) {
        const std::u32string_view ending = std::u32string_view(prepared).substr(size - length);
        const std::span<const int> rules = rules_.rules_ending_in(ending);
        if (rules.empty())
            continue;
        const std::u32string rest = prepared.substr(0, size - length);
        for (int index : rules) {
            const SuffixRule &rule = rules_.suffixes()[std::size_t(index)];
            std::u32string root = rest;
            root += rules_.strip(rule);
            if (!rules_.condition_holds(rule, root))
                continue;
            const std::optional<std::string> bytes = encode(root);
            if (!bytes)
                continue;
            if (words_->contains(*bytes, rule.flag))
                found << from_code_points(root);
        }
    }
}

}  // namespace velmora::analysis
