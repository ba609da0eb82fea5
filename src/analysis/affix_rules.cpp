/*
 * Turns the bytes of a Hunspell affix file into compact suffix rules and answers lookups on them.
 * The character set is found in the raw bytes first, since the rest can be decoded only with it;
 * then the rules are gathered with texts of their own. Last, the texts move into shared blocks
 * that rules address by offset and size. What cannot be followed ends the reading with an error. A
 * word then goes through prepare(), its endings through rules_ending_in(), and each rebuilt
 * dictionary word through condition_holds().
 */
#include "analysis/affix_rules.h"

#include "analysis/code_points.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <limits>
#include <map>

namespace velmora::analysis {

namespace {

// Directives that change which stems Hunspell finds for a word, in ways this reader does not
// follow. Everything else that the file may hold (TRY, MAP, KEY, REP, BREAK, WORDCHARS, …)
// only serves spelling suggestions and is passed over, as Hunspell passes over what it does
// not know.
bool changes_stems(const QString &directive)
{
    static const QStringList refused{
        QStringLiteral("PFX"),
        QStringLiteral("FLAG"),
        QStringLiteral("AF"),
        QStringLiteral("AM"),
        QStringLiteral("COMPLEXPREFIXES"),
        QStringLiteral("ONLYINCOMPOUND"),
        QStringLiteral("NEEDAFFIX"),
        QStringLiteral("PSEUDOROOT"),
        QStringLiteral("CIRCUMFIX"),
        QStringLiteral("FORBIDDENWORD"),
        QStringLiteral("KEEPCASE"),
        QStringLiteral("FULLSTRIP"),
        QStringLiteral("OCONV"),
        QStringLiteral("LEMMA_PRESENT"),
        QStringLiteral("CHECKSHARPS"),
        QStringLiteral("SUBSTANDARD"),
    };
    return refused.contains(directive) || directive.startsWith(QLatin1String("COMPOUND"))
        || directive.startsWith(QLatin1String("CHECKCOMPOUND"));
}

// The value of the first SET line, read before the rest of the file can be decoded.
QByteArray declared_set(const QByteArray &bytes)
{
    for (const QByteArray &whole : bytes.split('\n')) {
        QByteArrayView line = QByteArrayView(whole).trimmed();
        if (line.startsWith("\xEF\xBB\xBF"))
            line = line.sliced(3);
        // A blank must follow, so a longer word that begins with SET does not count; a bare SET is
        // trimmed to three bytes and passed over.
        if (line.startsWith("SET") && line.size() > 3 && (line[3] == ' ' || line[3] == '\t'))
            return line.sliced(3).trimmed().toByteArray();
    }
    return {};
}

// A rule as read, before its texts move into the rules' block.
struct ReadPosition {
    bool any = false;
    bool negated = false;
    std::u32string chars;
};

struct ReadRule {
    char flag = 0;
    std::u32string strip;
    std::u32string affix;
    std::vector<ReadPosition> condition;
};

// Gives the positions, or the end of an error sentence that read() completes. For example "[^аб]в"
// becomes two positions: a negated set of а and б, then a set that holds just в.
std::variant<std::vector<ReadPosition>, QString> parse_condition(const std::u32string &text)
{
    std::vector<ReadPosition> positions;
    for (std::size_t i = 0; i < text.size(); ++i) {
        ReadPosition position;
        if (text[i] == U'.') {
            position.any = true;
        } else if (text[i] == U'[') {
            // An empty set is accepted: "[]" then matches no character and "[^]" matches every
            // one, as condition_holds() compares them.
            const std::size_t close = text.find(U']', i + 1);
            if (close == std::u32string::npos)
                return QStringLiteral("a condition with an unclosed [");
            std::size_t from = i + 1;
            if (from < close && text[from] == U'^') {
                position.negated = true;
                ++from;
            }
            position.chars = text.substr(from, close - from);
            i = close;
        } else if (text[i] == U']') {
            return QStringLiteral("a condition with an unopened ]");
        } else {
            position.chars = std::u32string(1, text[i]);
        }
        positions.push_back(std::move(position));
    }
    return positions;
}

std::u32string without(const std::u32string &text, const std::u32string &removed)
{
    if (removed.empty())
        return text;
    std::u32string kept;
    kept.reserve(text.size());
    for (char32_t c : text) {
        if (removed.find(c) == std::u32string::npos)
            kept += c;
    }
    return kept;
}

// "0" stands for nothing in a rule's strip and affix.
std::u32string rule_text(const QString &field)
{
    return field == QLatin1String("0") ? std::u32string() : to_code_points(field);
}

}  // namespace

QByteArray converter_name(QByteArrayView set)
{
    QByteArray name = set.trimmed().toByteArray();
    if (name.isEmpty())
        return QByteArrayLiteral("ISO-8859-1");  // Hunspell's default without SET
    if (name.startsWith("ISO8859-"))
        return "ISO-8859-" + name.sliced(8);
    if (name.startsWith("microsoft-cp"))
        return "windows-" + name.sliced(12);
    return name;
}

// Lines the condition up with the end of the word: two positions on a word of five letters test
// the letters at 3 and 4. A word shorter than the condition fails at once, which also keeps the
// subtraction from wrapping.
bool AffixRules::condition_holds(const SuffixRule &rule, std::u32string_view word) const
{
    if (word.size() < rule.condition_size)
        return false;
    const std::size_t start = word.size() - rule.condition_size;
    for (std::size_t i = 0; i < rule.condition_size; ++i) {
        const ConditionPosition &position = positions_[rule.condition_at + i];
        if (position.any)
            continue;
        const std::u32string_view chars(texts_.data() + position.chars_at, position.chars_size);
        if ((chars.find(word[start + i]) != std::u32string_view::npos) == position.negated)
            return false;
    }
    return true;
}

std::variant<AffixRules, GuesserError> AffixRules::read(const QByteArray &bytes, const QString &path)
{
    const auto refuse = [&path](const QString &why) { return GuesserError{QStringLiteral("%1: %2").arg(path, why)}; };
    AffixRules rules;
    std::vector<ReadRule> read_rules;
    rules.encoding_ = converter_name(declared_set(bytes));
    QStringDecoder decoder(rules.encoding_.constData(), QStringConverter::Flag::Stateless);
    QStringEncoder encoder(rules.encoding_.constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid() || !encoder.isValid())
        return refuse(
            QStringLiteral("the character set %1 is not supported").arg(QString::fromLatin1(rules.encoding_)));
    // The conversion to QString does the decoding, so the error flag means something only after
    // this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return refuse(QStringLiteral("not valid %1").arg(QString::fromLatin1(rules.encoding_)));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    // Tables count the lines that follow their header, so blank lines and comments are dropped
    // before any counting. Each line kept has at least one field.
    QList<QStringList> lines;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        lines << line.toString().split(blanks, Qt::SkipEmptyParts);
    }

    for (qsizetype at = 0; at < lines.size(); ++at) {
        const QStringList &fields = lines[at];
        const QString &directive = fields[0];
        if (directive == QLatin1String("SET")) {
            continue;
        } else if (directive == QLatin1String("IGNORE")) {
            if (fields.size() > 1)
                rules.ignored_ += to_code_points(fields[1]);
        } else if (directive == QLatin1String("ICONV")) {
            bool numbered = false;
            const int count = fields.value(1).toInt(&numbered);
            // With 10 lines and the header at 7, a count of 2 ends at 9 and passes, 3 is refused.
            // The ++at below therefore stays inside the list.
            if (!numbered || count < 0 || at + count >= lines.size())
                return refuse(QStringLiteral("an ICONV table without its count"));
            for (int i = 0; i < count; ++i) {
                const QStringList &pair = lines[++at];
                if (pair.size() < 3 || pair[0] != QLatin1String("ICONV"))
                    return refuse(QStringLiteral("an ICONV table shorter than its count"));
                // prepare() tries each pattern at every place in a word, so it could not honour an
                // underscore, which ties a pattern to one.
                if (pair[1].contains(u'_'))
                    return refuse(QStringLiteral("an ICONV pattern tied to a word's start or end"));
                rules.conversions_.emplace_back(to_code_points(pair[1]), to_code_points(pair[2]));
            }
        } else if (directive == QLatin1String("SFX")) {
            bool numbered = false;
            // "SFX A Y 2" announces two entries. The Y or N says whether the class combines with
            // prefixes, and is not looked at because PFX refuses the file.
            const int count = fields.value(3).toInt(&numbered);
            if (fields.size() < 4 || !numbered || count < 0)
                return refuse(QStringLiteral("a suffix class without its count"));
            // Back to the byte form in which flags are compared: a Cyrillic flag is one byte in a
            // set like KOI8-U but two in UTF-8, and then refused.
            const QByteArray flag = encoder.encode(fields[1]);
            if (flag.size() != 1)
                return refuse(QStringLiteral("the suffix flag %1, which is not one byte").arg(fields[1]));
            for (int i = 0; i < count; ++i) {
                if (at + 1 >= lines.size())
                    return refuse(QStringLiteral("the suffix class %1 is shorter than its count").arg(fields[1]));
                const QStringList &entry = lines[++at];
                // Comparing the flag too stops a count that is too high from taking in the next
                // class. The condition may be missing, so four fields are enough.
                if (entry.size() < 4 || entry[0] != QLatin1String("SFX") || entry[1] != fields[1])
                    return refuse(QStringLiteral("the suffix class %1 is shorter than its count").arg(fields[1]));
                if (entry[3].contains(u'/'))
                    return refuse(QStringLiteral("a suffix with continuation classes (%1)").arg(entry[3]));
                for (qsizetype extra = 5; extra < entry.size(); ++extra) {
                    if (entry[extra].startsWith(QLatin1String("st:")))
                        return refuse(QStringLiteral("a suffix that names its own stem"));
                }
                ReadRule rule;
                rule.flag = flag[0];
                // prepare() takes the ignored characters out of words, so an affix that kept one
                // would not match. IGNORE has to stand above the class, since ignored_ holds what
                // has been read so far.
                rule.strip = without(rule_text(entry[2]), rules.ignored_);
                rule.affix = without(rule_text(entry[3]), rules.ignored_);
                auto condition = parse_condition(to_code_points(entry.value(4, QStringLiteral("."))));
                if (const QString *error = std::get_if<QString>(&condition))
                    return refuse(QStringLiteral("the suffix class %1 has %2").arg(fields[1], *error));
                rule.condition = std::get<std::vector<ReadPosition>>(std::move(condition));
                // Sizes are stored in 8 bits further down, where 256 would turn into 0; 255 is the
                // largest that passes.
                const auto too_long = [](std::size_t size) { return size > SuffixRule::longest_text; };
                const bool long_set = std::any_of(
                    rule.condition.begin(), rule.condition.end(),
                    [&](const ReadPosition &position) { return too_long(position.chars.size()); });
                if (too_long(rule.strip.size()) || too_long(rule.affix.size()) || too_long(rule.condition.size())
                    || long_set)
                    return refuse(QStringLiteral("a suffix longer than %1 characters").arg(SuffixRule::longest_text));
                read_rules.push_back(std::move(rule));
            }
        } else if (changes_stems(directive)) {
            return refuse(QStringLiteral("it uses %1, which this reader does not follow").arg(directive));
        }
    }

    // Rules repeat the same few texts and conditions (uk_UA: 5,500 rules, under 900 distinct
    // conditions), so each distinct text and condition is kept once. The first pass gives
    // them places in one block; the views into it are made once the block no longer moves.
    struct Place {
        std::size_t at = 0;
        std::size_t size = 0;
    };
    struct PlacedPosition {
        bool any = false;
        bool negated = false;
        Place chars;
    };
    std::u32string pool;
    std::map<std::u32string, Place> placed_texts;
    // Gives a text its place, adding it to the pool only the first time: "ти" gets {0, 2}, then
    // "ся" {2, 2}, and "ти" again {0, 2}. The place is made before the pool grows, so it starts at
    // the old end.
    const auto place_text = [&pool, &placed_texts](const std::u32string &piece) {
        auto [found, added] = placed_texts.try_emplace(piece, Place{pool.size(), piece.size()});
        if (added)
            pool += piece;
        return found->second;
    };
    std::vector<PlacedPosition> placed_positions;
    std::map<std::u32string, Place> placed_conditions;  // by a spelling of the whole condition
    struct PlacedRule {
        Place strip, affix, condition;
    };
    std::vector<PlacedRule> placed_rules;
    placed_rules.reserve(read_rules.size());
    for (const ReadRule &read_rule : read_rules) {
        // Each position is spelled as its kind, its characters and a zero. The zeros keep "[аб]",
        // which is one position, apart from "аб", which is two, while "[в]" and "в" share an
        // entry.
        std::u32string spelling;
        for (const ReadPosition &position : read_rule.condition) {
            spelling += position.any ? U'.' : position.negated ? U'^' : U'[';
            spelling += position.chars;
            spelling += U'\0';
        }
        // The place points at the next free position, so a new condition's positions must be added
        // right after it, in order.
        auto [condition, added] = placed_conditions.try_emplace(
            spelling, Place{placed_positions.size(), read_rule.condition.size()});
        if (added) {
            for (const ReadPosition &position : read_rule.condition)
                placed_positions.push_back({position.any, position.negated, place_text(position.chars)});
        }
        placed_rules.push_back({place_text(read_rule.strip), place_text(read_rule.affix), condition->second});
    }

    // Offsets shrink to 32 bits below, and a larger block would make them wrap to wrong texts.
    if (pool.size() >= std::numeric_limits<std::uint32_t>::max()
        || placed_positions.size() >= std::numeric_limits<std::uint32_t>::max())
        return refuse(QStringLiteral("more suffix rules than this reader holds"));
    rules.texts_.assign(pool.begin(), pool.end());
    rules.texts_.shrink_to_fit();
    rules.positions_.reserve(placed_positions.size());
    for (const PlacedPosition &position : placed_positions) {
        rules.positions_.push_back(
            {position.any, position.negated, std::uint16_t(position.chars.size), std::uint32_t(position.chars.at)});
    }
    rules.suffixes_.reserve(read_rules.size());
    for (std::size_t i = 0; i < read_rules.size(); ++i) {
        const PlacedRule &placed = placed_rules[i];
        SuffixRule rule;
        rule.flag = read_rules[i].flag;
        rule.strip_size = std::uint8_t(placed.strip.size);
        rule.strip_at = std::uint32_t(placed.strip.at);
        rule.affix_size = std::uint8_t(placed.affix.size);
        rule.affix_at = std::uint32_t(placed.affix.at);
        rule.condition_size = std::uint8_t(placed.condition.size);
        rule.condition_at = std::uint32_t(placed.condition.at);
        // Tells a caller how long an ending can get before no rule fits any more.
        rules.longest_affix_ = std::max(rules.longest_affix_, std::size_t(rule.affix_size));
        rules.suffixes_.push_back(rule);
    }
    // Indices are sorted instead of the rules, so suffixes_ stays in file order and a higher index
    // means later in the file.
    rules.by_affix_.resize(rules.suffixes_.size());
    for (std::size_t i = 0; i < rules.by_affix_.size(); ++i)
        rules.by_affix_[i] = int(i);
    std::sort(rules.by_affix_.begin(), rules.by_affix_.end(), [&rules](int a, int b) {
        const std::u32string_view affix_a = rules.affix(rules.suffixes_[std::size_t(a)]);
        const std::u32string_view affix_b = rules.affix(rules.suffixes_[std::size_t(b)]);
        // With affixes а, и, а at 0, 1, 2 the order becomes 2, 0, 1. Different indices never
        // compare equal, so the result does not hang on std::sort being unstable.
        return affix_a != affix_b ? affix_a < affix_b : a > b;
    });
    return rules;
}

std::u32string AffixRules::prepare(const std::u32string &word) const
{
    std::u32string kept = without(word, ignored_);
    if (conversions_.empty())
        return kept;
    std::u32string converted;
    converted.reserve(kept.size());
    for (std::size_t i = 0; i < kept.size();) {
        // The longest pattern that starts here, as Hunspell converts.
        const std::pair<std::u32string, std::u32string> *best = nullptr;
        // The strict comparison keeps the first of two equal patterns. An empty one is left out
        // because it would not move i on, and the loop would never end.
        for (const auto &conversion : conversions_) {
            const std::u32string &pattern = conversion.first;
            if (!pattern.empty() && kept.compare(i, pattern.size(), pattern) == 0
                && (!best || pattern.size() > best->first.size()))
                best = &conversion;
        }
        if (best) {
            // The replacement is not searched again: with ab to c and a to b, "aba" becomes "cb".
            converted += best->second;
            i += best->first.size();
        } else {
            converted += kept[i++];
        }
    }
    return converted;
}

// Binary search finds the first rule whose affix is not below the wanted one, and the walk takes
// in its equals. No match gives an empty span; an empty `affix` gives the rules that add nothing.
std::span<const int> AffixRules::rules_ending_in(std::u32string_view affix) const
{
    const auto affix_of = [this](int index) { return this->affix(suffixes_[std::size_t(index)]); };
    const auto first = std::lower_bound(
        by_affix_.begin(), by_affix_.end(), affix,
        [&](int index, std::u32string_view wanted) { return affix_of(index) < wanted; });
    auto last = first;
    while (last != by_affix_.end() && affix_of(*last) == affix)
        ++last;
    // Built from data() and a distance because `first` may be the end, which must not be
    // dereferenced. The span points into by_affix_, so it lasts no longer than these rules.
    return std::span<const int>(by_affix_.data() + (first - by_affix_.begin()), std::size_t(last - first));
}

}  // namespace velmora::analysis
