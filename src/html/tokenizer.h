#pragma once
// The HTML tokenizer: turns the page's characters into tags, text and comments for the tree
// builder. One member function per tokenizer state; each consumes as much as its state allows
// and hands over to the next state.

#include "html/char_refs.h"
#include "html/name_table.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace velmora::html {

// A stretch of characters: in the page's source when `decoded` is false, otherwise in the
// buffer of decoded strings (text and attribute values that contained character references).
struct TextRef {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    bool decoded = false;
};

struct AttributeToken {
    NameId name;
    TextRef value;
};

struct StartTagToken {
    NameId name;
    const AttributeToken *attributes;  // repeated names already merged, the last value kept
    std::size_t attribute_count;
    bool self_closing;
};

class TokenSink {
public:
    virtual ~TokenSink() = default;
    virtual void start_tag(const StartTagToken &tag) = 0;
    virtual void end_tag(NameId name) = 0;
    virtual void text(TextRef text) = 0;
    virtual void comment(TextRef text) = 0;
};

class Tokenizer {
public:
    // `source` must stay alive and unchanged while the tokenizer runs; decoded strings are
    // appended to `decoded`.
    Tokenizer(QStringView source, QString &decoded, NameTable &names, TokenSink &sink);

    void run();

private:
    using Char = char16_t;
    using State = const Char *(Tokenizer::*)(const Char *p);

    // Collects one run of text or one attribute value. Stretches without references stay
    // ranges of the source; the first reference moves the run into the decoded buffer.
    struct Run {
        const Char *start = nullptr;
        const Char *copied = nullptr;  // source before this is already in the decoded buffer
        bool decoded = false;
        qsizetype decoded_start = 0;
    };

    const Char *data_state(const Char *p);
    const Char *tag_open_state(const Char *p);
    const Char *end_tag_open_state(const Char *p);
    const Char *tag_name_state(const Char *p);
    const Char *before_attribute_name_state(const Char *p);
    const Char *attribute_name_state(const Char *p);
    const Char *after_attribute_name_state(const Char *p);
    const Char *before_attribute_value_state(const Char *p);
    const Char *attribute_value_quoted_state(const Char *p);
    const Char *attribute_value_unquoted_state(const Char *p);
    const Char *after_attribute_value_quoted_state(const Char *p);
    const Char *self_closing_start_tag_state(const Char *p);
    const Char *markup_declaration_open_state(const Char *p);
    const Char *comment_start_state(const Char *p);
    const Char *comment_state(const Char *p);
    const Char *bogus_comment_state(const Char *p);
    const Char *raw_text_state(const Char *p);
    const Char *rcdata_state(const Char *p);

    void end_of_input();

    // Text runs
    void begin_run(Run &run, const Char *p);
    // Decodes the reference at p (an '&') into the run; returns where scanning goes on.
    const Char *take_reference(Run &run, const Char *p, RefContext context);
    void skip_in_run(Run &run, const Char *from, const Char *to);
    TextRef finish_run(Run &run, const Char *end);
    void flush_text(const Char *end);

    // Tags
    void begin_tag(const Char *name_start, bool is_end);
    NameId intern_lower(const Char *begin, const Char *end);
    void begin_attribute(const Char *p);
    void end_attribute_name(const Char *p);
    void finish_attribute_value(TextRef value);
    const Char *emit_tag(const Char *after);
    const Char *raw_text_end(const Char *p) const;  // the "</name" that ends raw text, or nullptr

    TextRef source_ref(const Char *begin, const Char *end) const;

    const Char *begin_;
    const Char *end_;
    QString &decoded_;
    NameTable &names_;
    TokenSink &sink_;
    State state_;

    Run text_;  // the pending run of character data
    bool text_pending_ = false;
    const Char *markup_start_ = nullptr;  // the '<' being looked at
    const Char *comment_start_ = nullptr;

    bool tag_is_end_ = false;
    NameId tag_name_ = no_name;
    const Char *tag_name_start_ = nullptr;
    bool self_closing_ = false;
    const Char *attr_name_start_ = nullptr;
    Run value_;
    Char quote_ = 0;
    std::vector<AttributeToken> attributes_;
    std::vector<std::uint64_t> attribute_seen_;  // per name: (tag serial << 32) | index
    std::uint32_t tag_serial_ = 0;
    QString lower_buffer_;
    QString reference_buffer_;

    NameId raw_text_name_ = no_name;  // script/style (raw) or textarea/title (references decoded)
};

}  // namespace velmora::html
