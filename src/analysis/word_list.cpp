/*
 * Keeps a Hunspell word list searchable without copying it: the file stays mapped, and a sorted
 * index holds just the position of each word's line. Lines that need another spelling than the
 * file's are built in a second buffer, whose positions continue where the file's end, so one
 * number names a line in either. Opening collects the positions, sorts them by word and then gives
 * the file's pages back. A lookup is a binary search that reads words and flags straight from the
 * text at those positions, so the parsing helpers and the byte order must be the same in both
 * phases.
 */
#include "analysis/word_list.h"

#include <algorithm>

namespace velmora::analysis {

namespace {

// Positions of the made lines follow the file's; the index holds them in four bytes.
constexpr qint64 MAX_POSITION = qint64(1) << 30;

// A newline has to end a word and its flags, because lookups pass in text that runs on past the
// line.
bool ends_word(char c) { return c == '/' || c == '\n' || c == '\r' || c == '\t' || c == ' '; }
bool ends_flags(char c) { return c == '\n' || c == '\r' || c == '\t' || c == ' '; }

std::string_view word_of(std::string_view line)
{
    std::size_t end = 0;
    while (end < line.size() && !ends_word(line[end]))
        ++end;
    return line.substr(0, end);
}

// For "word/AB" the slash is at 4 and the end at 7, so the result is the two bytes from 5, "AB".
// Without a slash right after the word there are no flags.
std::string_view flags_of_line(std::string_view line)
{
    const std::size_t slash = word_of(line).size();
    if (slash >= line.size() || line[slash] != '/')
        return {};
    std::size_t end = slash + 1;
    while (end < line.size() && !ends_flags(line[end]))
        ++end;
    return line.substr(slash + 1, end - slash - 1);
}

}  // namespace

// The view runs to the end of its buffer, not of the line; callers cut it. With a file of 1000
// bytes, position 1005 is offset 5 in made_.
std::string_view WordList::text_at(quint32 position) const
{
    const std::string_view file = file_.bytes();
    if (position < file.size())
        return file.substr(position);
    const qsizetype at = qsizetype(position - file.size());
    return std::string_view(made_.constData() + at, std::size_t(made_.size() - at));
}

std::size_t WordList::memory_bytes() const
{
    // The mapped file is not counted, only what the list itself allocates.
    return sizeof(*this) + std::size_t(made_.capacity()) + index_.capacity() * sizeof(quint32);
}

std::variant<std::unique_ptr<WordList>, GuesserError> WordList::open(const QString &path,
                                                                     const std::vector<QByteArray> &ignored,
                                                                     const HiddenHomonym &hidden_homonym)
{
    const auto refuse = [&path](const QString &why) { return GuesserError{QStringLiteral("%1: %2").arg(path, why)}; };
    auto mapped = platform::MappedFile::open(path, MAX_WORD_LIST_BYTES);
    if (const auto *refusal = std::get_if<QString>(&mapped))
        return refuse(*refusal);
    std::unique_ptr<WordList> list(new WordList(std::move(std::get<platform::MappedFile>(mapped))));
    const std::string_view all = list->file_.bytes();
    const qint64 size = qint64(all.size());

    struct Entry {
        quint32 position;
        quint32 length;  // of the word
    };
    std::vector<Entry> entries;
    // Without any newline the whole file counts as this first line, and the list has no words.
    std::size_t line_start = all.find('\n');  // the first line only counts the words
    line_start = line_start == std::string_view::npos ? all.size() : line_start + 1;
    // The count is a good guess for the size, but it comes from the file: no more than the
    // number of lines the file can hold.
    const qulonglong count = QByteArray(all.data(), qsizetype(line_start)).trimmed().toULongLong();
    entries.reserve(std::size_t(std::min<qulonglong>(count, qulonglong(size) / 2)));
    while (line_start < all.size()) {
        std::size_t line_end = all.find('\n', line_start);
        if (line_end == std::string_view::npos)
            line_end = all.size();
        std::string_view line = all.substr(line_start, line_end - line_start);
        const quint32 position = quint32(line_start);
        line_start = line_end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line.empty())
            continue;
        // Trailing blanks are already gone, so a blank found here stands inside the line.
        if (line.find_first_of(" \t") != std::string_view::npos)
            return refuse(QStringLiteral("has words with descriptions, which this reader does not follow"));
        const std::string_view word = word_of(line);
        if (word.empty())
            continue;
        // In "a\/b" the word is cut at the slash and ends with the backslash.
        if (word.back() == '\\')
            return refuse(QStringLiteral("has a word with an escaped slash, which this reader does not follow"));
        const std::string_view flags = flags_of_line(line);
        // A line made here, kept after the end of the file.
        const auto add_made = [&](const QByteArray &made) -> bool {
            const qint64 made_position = size + list->made_.size();
            // The 2 is for the slash and the newline added below.
            if (made_position + made.size() + qint64(flags.size()) + 2 >= MAX_POSITION)
                return false;
            // The position is where the line is about to begin, so it is taken before made_ grows.
            entries.push_back({quint32(made_position), quint32(made.size())});
            list->made_ += made + '/' + QByteArray(flags.data(), qsizetype(flags.size())) + '\n';
            return true;
        };
        bool has_ignored = false;
        for (const QByteArray &character : ignored) {
            const std::string_view bytes(character.constData(), std::size_t(character.size()));
            has_ignored = has_ignored || (!bytes.empty() && word.find(bytes) != std::string_view::npos);
        }
        QByteArray cleaned;
        // With an apostrophe ignored, "ab'c/X" is indexed only as a made line "abc/X"; the file's
        // own spelling gets no entry.
        if (has_ignored) {
            cleaned = QByteArray(word.data(), qsizetype(word.size()));
            for (const QByteArray &character : ignored) {
                if (!character.isEmpty())
                    cleaned.replace(character, QByteArray());
            }
            if (cleaned.isEmpty())
                continue;
            if (!add_made(cleaned))
                return refuse(QStringLiteral("is larger than a word list can be"));
        } else {
            entries.push_back({position, quint32(word.size())});
        }
        if (hidden_homonym) {
            const std::string_view kept = has_ignored
                ? std::string_view(cleaned.constData(), std::size_t(cleaned.size()))
                : word;
            // The extra word takes over the flags of this line. It must hold no slash or blank,
            // since a lookup would read it only up to there.
            const std::optional<QByteArray> hidden = hidden_homonym(kept, !flags.empty());
            if (hidden && !hidden->isEmpty() && !add_made(*hidden))
                return refuse(QStringLiteral("is larger than a word list can be"));
        }
    }

    const auto word_at = [&list](const Entry &entry) { return list->text_at(entry.position).substr(0, entry.length); };
    // Words compare byte by byte, as in contains(). Equal words may land in any order, which is
    // harmless because a lookup goes through all of them.
    std::sort(entries.begin(), entries.end(),
              [&word_at](const Entry &a, const Entry &b) { return word_at(a) < word_at(b); });
    list->index_.reserve(entries.size());
    // The length served only the sort; a lookup finds the word's end again from the text.
    for (const Entry &entry : entries)
        list->index_.push_back(entry.position);
    list->made_.squeeze();
    // Sorting read every page of the file; a lookup needs only a few of them, which come back
    // from the page cache when they are touched.
    if (!list->file_.release_pages())
        return refuse(QStringLiteral("cannot be mapped again"));
    return list;
}

bool WordList::contains(std::string_view word, char flag) const
{
    if (word.empty())
        return false;
    // This lands on the first of several equal words. With "ab/C" and "ab/D" listed, asking for
    // "ab" with flag D passes over the first and succeeds on the second.
    auto at = std::lower_bound(index_.begin(), index_.end(), word, [this](quint32 position, std::string_view wanted) {
        return word_of(text_at(position)) < wanted;
    });
    for (; at != index_.end(); ++at) {
        const std::string_view line = text_at(*at);
        if (word_of(line) != word)
            return false;
        // Flag 0 accepts the word whatever its flags; any other is matched as a single byte.
        if (flag == 0 || flags_of_line(line).find(flag) != std::string_view::npos)
            return true;
    }
    return false;
}

}  // namespace velmora::analysis
