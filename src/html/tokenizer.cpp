/*
 * Splits a page's characters into start tags, end tags, text and comments and passes them to a
 * sink in source order. run() calls the current state's function with a position, and each
 * function returns where scanning goes on and sets the state that follows. Text and attribute
 * values stay ranges of the source until something must be decoded or cut out, and then move to
 * the shared decoded buffer. Only one run may be writing there at a time, so pending text is
 * flushed before a tag or comment begins. Constructs still open when the input ends are settled by
 * end_of_input().
 */
#include "html/tokenizer.h"

namespace velmora::html {

namespace {

using Char = char16_t;

// Space, tab, LF, FF and CR separate the parts of a tag.
bool is_tag_space(Char c)
{
    // One bit per character code: LF is 10, so it sets bit 10. Space, 32, is the highest code, so
    // the set fits into 64 bits.
    constexpr std::uint64_t spaces = (1ull << u' ') | (1ull << u'\n') | (1ull << u'\t') | (1ull << u'\f')
        | (1ull << u'\r');
    // The comparison has to come first: shifting a 64-bit value by 64 or more is undefined, and c
    // can be as large as 0xFFFF.
    return c <= u' ' && ((spaces >> c) & 1u) != 0;
}

bool is_ascii_alpha(Char c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

Char ascii_lower(Char c) { return (c >= u'A' && c <= u'Z') ? static_cast<Char>(c + (u'a' - u'A')) : c; }

}  // namespace

Tokenizer::Tokenizer(QStringView source, QString &decoded, NameTable &names, TokenSink &sink)
    : begin_(source.utf16()),
      end_(source.utf16() + source.size()),
      decoded_(decoded),
      names_(names),
      sink_(sink),
      state_(&Tokenizer::data_state)
{ }

void Tokenizer::run()
{
    const Char *p = begin_;
    // A state function is entered only with p < end_, which is why several of them read *p without
    // a check. One that returns p unmoved must have changed the state, or the loop would not end.
    while (p < end_)
        p = (this->*state_)(p);
    end_of_input();
}

// ---- text runs -------------------------------------------------------------------------

TextRef Tokenizer::source_ref(const Char *begin, const Char *end) const
{
    return {static_cast<std::uint32_t>(begin - begin_), static_cast<std::uint32_t>(end - begin), false};
}

// decoded_start is left as it was; it has no meaning until skip_in_run() sets it.
void Tokenizer::begin_run(Run &run, const Char *p)
{
    run.start = p;
    run.copied = p;
    run.decoded = false;
}

// Leaves the source range [from, to) out of the run. For "a&amp;b" the first call appends "a" and
// sets copied to the "b"; take_reference() then appends "&", and finish_run() adds the "b", giving
// "a&b".
void Tokenizer::skip_in_run(Run &run, const Char *from, const Char *to)
{
    if (!run.decoded) {
        run.decoded = true;
        run.decoded_start = decoded_.size();
        run.copied = run.start;
    }
    decoded_.append(QStringView(run.copied, from));
    run.copied = to;
}

const Tokenizer::Char *Tokenizer::take_reference(Run &run, const Char *p, RefContext context)
{
    // The buffer is shared by all references, so the previous result has to go first.
    reference_buffer_.truncate(0);
    const qsizetype consumed = decode_char_ref(QStringView(p, end_), context, reference_buffer_);
    if (consumed == 0)
        return p + 1;  // a lone '&' stays in the text as written
    // The text before the reference must reach the decoded buffer ahead of the decoded characters,
    // so this call comes before the append.
    skip_in_run(run, p, p + consumed);
    decoded_.append(reference_buffer_);
    return p + consumed;
}

// A decoded run owns everything from decoded_start to the end of the buffer. That holds only while
// no other run appends between its first reference and this call.
TextRef Tokenizer::finish_run(Run &run, const Char *end)
{
    if (!run.decoded)
        return source_ref(run.start, end);
    decoded_.append(QStringView(run.copied, end));
    return {static_cast<std::uint32_t>(run.decoded_start),
            static_cast<std::uint32_t>(decoded_.size() - run.decoded_start), true};
}

// `end` is where the text stops, often before the current position: after "<b" it is the '<'. An
// empty run, as between the tags in "<b><i>", yields no token.
void Tokenizer::flush_text(const Char *end)
{
    if (!text_pending_)
        return;
    text_pending_ = false;
    const TextRef ref = finish_run(text_, end);
    if (ref.length > 0)
        sink_.text(ref);
}

// ---- character data --------------------------------------------------------------------

const Tokenizer::Char *Tokenizer::data_state(const Char *p)
{
    // A run may still be pending when a '<' turned out to be text. It is then continued rather
    // than restarted, so "a < b" stays one piece.
    if (!text_pending_) {
        begin_run(text_, p);
        text_pending_ = true;
    }
    while (p < end_) {
        const Char c = *p;
        if (c == u'<') {
            // The text is not flushed yet, because only the next characters tell whether this '<'
            // ends it.
            markup_start_ = p;
            state_ = &Tokenizer::tag_open_state;
            return p + 1;
        }
        if (c == u'&')
            p = take_reference(text_, p, RefContext::Text);
        else
            ++p;
    }
    return p;
}

// After '<'.
const Tokenizer::Char *Tokenizer::tag_open_state(const Char *p)
{
    const Char c = *p;
    if (is_ascii_alpha(c)) {
        flush_text(markup_start_);
        begin_tag(p, false);
        state_ = &Tokenizer::tag_name_state;
        // The letter is not consumed: it is the first character of the name, which
        // tag_name_state() scans from here.
        return p;
    }
    if (c == u'/') {
        state_ = &Tokenizer::end_tag_open_state;
        return p + 1;
    }
    if (c == u'!') {
        state_ = &Tokenizer::markup_declaration_open_state;
        return p + 1;
    }
    if (c == u'?') {
        flush_text(markup_start_);
        // The '?' belongs to the comment, so "<?x?>" gives "?x?".
        comment_start_ = p;
        state_ = &Tokenizer::bogus_comment_state;
        return p;
    }
    state_ = &Tokenizer::data_state;  // "a < b": the '<' is text
    // The character is read again as data, so in "<<b>" the first '<' is text and the second still
    // opens a tag.
    return p;
}

// After "</".
const Tokenizer::Char *Tokenizer::end_tag_open_state(const Char *p)
{
    const Char c = *p;
    if (is_ascii_alpha(c)) {
        flush_text(markup_start_);
        begin_tag(p, true);
        state_ = &Tokenizer::tag_name_state;
        return p;
    }
    // Cutting characters out moves the run into the decoded buffer even though it holds no
    // reference: "a</>b" becomes "ab".
    if (c == u'>') {
        // "</>" is dropped; the text around it stays one run.
        skip_in_run(text_, markup_start_, p + 1);
        state_ = &Tokenizer::data_state;
        return p + 1;
    }
    // Anything else after "</" makes a comment up to the next '>': "</3>" gives the comment "3".
    flush_text(markup_start_);
    comment_start_ = p;
    state_ = &Tokenizer::bogus_comment_state;
    return p;
}

// ---- tags ------------------------------------------------------------------------------

void Tokenizer::begin_tag(const Char *name_start, bool is_end)
{
    tag_is_end_ = is_end;
    tag_name_start_ = name_start;
    tag_name_ = no_name;
    self_closing_ = false;
    attributes_.clear();
}

// A name without capitals is interned straight from the source; otherwise it is lowered in a
// reused buffer. Only A to Z change, other letters stay as written.
NameId Tokenizer::intern_lower(const Char *begin, const Char *end)
{
    const Char *p = begin;
    while (p < end && !(*p >= u'A' && *p <= u'Z'))
        ++p;
    if (p == end)
        return names_.intern(QStringView(begin, end));
    lower_buffer_.resize(end - begin);
    Char *out = reinterpret_cast<Char *>(lower_buffer_.data());
    for (const Char *q = begin; q < end; ++q)
        *out++ = ascii_lower(*q);
    return names_.intern(lower_buffer_);
}

const Tokenizer::Char *Tokenizer::tag_name_state(const Char *p)
{
    // Everything but a space, '/' or '>' belongs to the name, even a '<': "<a<b>" is one tag named
    // "a<b".
    while (p < end_ && !is_tag_space(*p) && *p != u'/' && *p != u'>')
        ++p;
    if (p == end_)
        return p;  // a tag cut off by the end of input is dropped
    tag_name_ = intern_lower(tag_name_start_, p);
    const Char c = *p;
    if (c == u'>')
        return emit_tag(p + 1);
    state_ = c == u'/' ? &Tokenizer::self_closing_start_tag_state : &Tokenizer::before_attribute_name_state;
    return p + 1;
}

void Tokenizer::begin_attribute(const Char *p)
{
    attr_name_start_ = p;
    state_ = &Tokenizer::attribute_name_state;
}

void Tokenizer::end_attribute_name(const Char *p)
{
    // The attribute starts with an empty value, which is what a name without '=' keeps.
    // finish_attribute_value() fills in the last entry, so it must run after this.
    attributes_.push_back({intern_lower(attr_name_start_, p), TextRef{}});
}

void Tokenizer::finish_attribute_value(TextRef value) { attributes_.back().value = value; }

const Tokenizer::Char *Tokenizer::before_attribute_name_state(const Char *p)
{
    while (p < end_ && is_tag_space(*p))
        ++p;
    if (p == end_)
        return p;
    const Char c = *p;
    if (c == u'/') {
        state_ = &Tokenizer::self_closing_start_tag_state;
        return p + 1;
    }
    if (c == u'>')
        return emit_tag(p + 1);
    begin_attribute(p);
    // attribute_name_state() stops at '=', so without this step the name would be empty. "<a =x>"
    // has an attribute named "=x".
    return c == u'=' ? p + 1 : p;  // a leading '=' belongs to the name
}

const Tokenizer::Char *Tokenizer::attribute_name_state(const Char *p)
{
    while (p < end_ && !is_tag_space(*p) && *p != u'/' && *p != u'>' && *p != u'=')
        ++p;
    if (p == end_)
        return p;
    end_attribute_name(p);
    if (*p == u'=') {
        state_ = &Tokenizer::before_attribute_value_state;
        return p + 1;
    }
    state_ = &Tokenizer::after_attribute_name_state;
    // The space, '/' or '>' is left for the next state to interpret.
    return p;
}

const Tokenizer::Char *Tokenizer::after_attribute_name_state(const Char *p)
{
    while (p < end_ && is_tag_space(*p))
        ++p;
    if (p == end_)
        return p;
    const Char c = *p;
    if (c == u'/') {
        state_ = &Tokenizer::self_closing_start_tag_state;
        return p + 1;
    }
    // Spaces around the '=' are allowed: "a = 1" reads like "a=1".
    if (c == u'=') {
        state_ = &Tokenizer::before_attribute_value_state;
        return p + 1;
    }
    if (c == u'>')
        return emit_tag(p + 1);
    // The previous attribute had no value; another name starts here.
    begin_attribute(p);
    return p;
}

const Tokenizer::Char *Tokenizer::before_attribute_value_state(const Char *p)
{
    while (p < end_ && is_tag_space(*p))
        ++p;
    if (p == end_)
        return p;
    const Char c = *p;
    if (c == u'"' || c == u'\'') {
        quote_ = c;
        begin_run(value_, p + 1);
        state_ = &Tokenizer::attribute_value_quoted_state;
        return p + 1;
    }
    if (c == u'>')
        return emit_tag(p + 1);  // "name=>": the value is empty
    begin_run(value_, p);
    state_ = &Tokenizer::attribute_value_unquoted_state;
    // The first character is read again by the next state, since it may be an '&' that starts a
    // reference.
    return p;
}

const Tokenizer::Char *Tokenizer::attribute_value_quoted_state(const Char *p)
{
    const Char quote = quote_;
    // Only the matching quote ends the value, so '>', spaces and the other kind of quote are part
    // of it.
    while (p < end_) {
        const Char c = *p;
        if (c == quote) {
            finish_attribute_value(finish_run(value_, p));
            state_ = &Tokenizer::after_attribute_value_quoted_state;
            return p + 1;
        }
        if (c == u'&')
            p = take_reference(value_, p, RefContext::Attribute);
        else
            ++p;
    }
    return p;
}

const Tokenizer::Char *Tokenizer::attribute_value_unquoted_state(const Char *p)
{
    // A '/' does not end an unquoted value: "<a href=/x/>" has the value "/x/" and is not
    // self-closing.
    while (p < end_) {
        const Char c = *p;
        if (is_tag_space(c)) {
            finish_attribute_value(finish_run(value_, p));
            state_ = &Tokenizer::before_attribute_name_state;
            return p + 1;
        }
        if (c == u'>') {
            finish_attribute_value(finish_run(value_, p));
            return emit_tag(p + 1);
        }
        if (c == u'&')
            p = take_reference(value_, p, RefContext::Attribute);
        else
            ++p;
    }
    return p;
}

const Tokenizer::Char *Tokenizer::after_attribute_value_quoted_state(const Char *p)
{
    const Char c = *p;
    if (is_tag_space(c)) {
        state_ = &Tokenizer::before_attribute_name_state;
        return p + 1;
    }
    if (c == u'/') {
        state_ = &Tokenizer::self_closing_start_tag_state;
        return p + 1;
    }
    if (c == u'>')
        return emit_tag(p + 1);
    state_ = &Tokenizer::before_attribute_name_state;  // a="1"b="2": the next name starts at once
    return p;
}

const Tokenizer::Char *Tokenizer::self_closing_start_tag_state(const Char *p)
{
    if (*p == u'>') {
        self_closing_ = true;
        return emit_tag(p + 1);
    }
    // A '/' not directly followed by '>' is ignored, and the character after it is read as the
    // start of an attribute or the end of the tag.
    state_ = &Tokenizer::before_attribute_name_state;
    return p;
}

const Tokenizer::Char *Tokenizer::emit_tag(const Char *after)
{
    // This default also leaves raw text after its end tag; the start tags of raw-text elements
    // override it below.
    state_ = &Tokenizer::data_state;
    // Attributes and a trailing '/' on an end tag are dropped.
    if (tag_is_end_) {
        sink_.end_tag(tag_name_);
        return after;
    }

    // A repeated attribute keeps its first place and its last value.
    ++tag_serial_;
    // The table is indexed by name number, and this tag may have interned new names. The first
    // serial is 1, so the zeros of new entries count as not seen.
    if (attribute_seen_.size() < names_.size())
        attribute_seen_.resize(names_.size(), 0);
    // Merges in place: for a=1 b=2 a=3, a and b take places 0 and 1, then the second a finds place
    // 0 under this tag's serial and sets its value to 3, leaving a=3 b=2. Entries with an older
    // serial are stale, so the table need not be cleared for each tag. `kept` never passes i, so
    // no unread entry is overwritten.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < attributes_.size(); ++i) {
        const AttributeToken attribute = attributes_[i];
        std::uint64_t &seen = attribute_seen_[static_cast<std::size_t>(attribute.name)];
        if ((seen >> 32) == tag_serial_) {
            attributes_[static_cast<std::size_t>(seen & 0xFFFFFFFFu)].value = attribute.value;
        } else {
            seen = (std::uint64_t{tag_serial_} << 32) | kept;
            attributes_[kept++] = attribute;
        }
    }
    attributes_.resize(kept);

    // The token points into attributes_, which the next begin_tag() clears, so the sink must copy
    // what it keeps.
    sink_.start_tag({tag_name_, attributes_.data(), attributes_.size(), self_closing_});

    // A self-closing "<script/>" has no content to read, so it must not switch to raw text: the
    // rest of the page would be swallowed up to some "</script".
    if (!self_closing_) {
        if (tag_name_ == known::script || tag_name_ == known::style) {
            raw_text_name_ = tag_name_;
            state_ = &Tokenizer::raw_text_state;
        } else if (tag_name_ == known::textarea || tag_name_ == known::title) {
            raw_text_name_ = tag_name_;
            state_ = &Tokenizer::rcdata_state;
        }
    }
    return after;
}

// ---- comments --------------------------------------------------------------------------

// After "<!".
const Tokenizer::Char *Tokenizer::markup_declaration_open_state(const Char *p)
{
    flush_text(markup_start_);
    if (p + 1 < end_ && p[0] == u'-' && p[1] == u'-') {
        state_ = &Tokenizer::comment_start_state;
        return p + 2;
    }
    // <!DOCTYPE ...>, <![CDATA[ ... and anything else up to the next '>'.
    comment_start_ = p;
    state_ = &Tokenizer::bogus_comment_state;
    // The first '>' ends it even in CDATA: "<![CDATA[a>b]]>" gives the comment "[CDATA[a" and then
    // the text "b]]>".
    return p;
}

// After "<!--".
const Tokenizer::Char *Tokenizer::comment_start_state(const Char *p)
{
    comment_start_ = p;
    if (*p == u'>' || (*p == u'-' && p + 1 < end_ && p[1] == u'>')) {
        // "<!-->" and "<!--->" are empty comments.
        sink_.comment(source_ref(p, p));
        state_ = &Tokenizer::data_state;
        return *p == u'>' ? p + 1 : p + 2;
    }
    state_ = &Tokenizer::comment_state;
    return p;
}

const Tokenizer::Char *Tokenizer::comment_state(const Char *p)
{
    const QStringView rest(p, end_);
    qsizetype from = 0;
    while (true) {
        const qsizetype dashes = rest.indexOf(u"--", from);
        // The comment is not emitted here; end_of_input() does that from comment_start_.
        if (dashes < 0)
            return end_;  // runs to the end of input
        const Char *after = p + dashes + 2;
        if (after < end_ && *after == u'>') {
            sink_.comment(source_ref(comment_start_, p + dashes));
            state_ = &Tokenizer::data_state;
            return after + 1;
        }
        if (after + 1 < end_ && after[0] == u'!' && after[1] == u'>') {
            sink_.comment(source_ref(comment_start_, p + dashes));
            state_ = &Tokenizer::data_state;
            return after + 2;
        }
        // Moves on by one, not two, because dashes can overlap: in "<!--a--->" the second "--" is
        // the one before '>', and the comment is "a-".
        from = dashes + 1;
    }
}

const Tokenizer::Char *Tokenizer::bogus_comment_state(const Char *p)
{
    const qsizetype close = QStringView(p, end_).indexOf(u'>');
    if (close < 0)
        return end_;
    sink_.comment(source_ref(comment_start_, p + close));
    state_ = &Tokenizer::data_state;
    return p + close + 1;
}

// ---- raw text (script, style) and escapable raw text (textarea, title) --------------------

// At a '<': whether "</name" of the open raw-text element follows, ended by a space, '/' or '>'.
const Tokenizer::Char *Tokenizer::raw_text_end(const Char *p) const
{
    const QString &name = names_.name(raw_text_name_);
    const Char *q = p + 1;
    if (q >= end_ || *q != u'/')
        return nullptr;
    ++q;
    // One character must remain after the name to end it, so "</script" at the very end of the
    // input is text. This also keeps the reads below inside the source.
    if (end_ - q <= name.size())
        return nullptr;
    // Names are interned in lower case, so only the page's letter needs lowering.
    for (const QChar letter : name) {
        if (ascii_lower(*q) != letter.unicode())
            return nullptr;
        ++q;
    }
    return (is_tag_space(*q) || *q == u'/' || *q == u'>') ? p : nullptr;
}

const Tokenizer::Char *Tokenizer::raw_text_state(const Char *p)
{
    if (!text_pending_) {
        begin_run(text_, p);
        text_pending_ = true;
    }
    while (p < end_) {
        const qsizetype open = QStringView(p, end_).indexOf(u'<');
        if (open < 0)
            return end_;
        p += open;
        if (raw_text_end(p) != nullptr) {
            flush_text(p);
            // From here the end tag is read like any other, starting at its name after "</", and
            // emit_tag() returns to data.
            begin_tag(p + 2, true);
            state_ = &Tokenizer::tag_name_state;
            return p + 2;
        }
        // This '<' is part of the text; the search resumes behind it.
        ++p;
    }
    return p;
}

const Tokenizer::Char *Tokenizer::rcdata_state(const Char *p)
{
    if (!text_pending_) {
        begin_run(text_, p);
        text_pending_ = true;
    }
    while (p < end_) {
        const Char c = *p;
        // The test looks at source characters, so a decoded "&lt;/title>" stays text and cannot
        // close the element.
        if (c == u'<' && raw_text_end(p) != nullptr) {
            flush_text(p);
            begin_tag(p + 2, true);
            state_ = &Tokenizer::tag_name_state;
            return p + 2;
        }
        if (c == u'&')
            p = take_reference(text_, p, RefContext::Text);
        else
            ++p;
    }
    return p;
}

// ---- end of input ----------------------------------------------------------------------

void Tokenizer::end_of_input()
{
    // The state that was due to run next tells what was left open. If the input ended right after
    // a tag, no text is pending and the flush does nothing.
    if (state_ == &Tokenizer::data_state || state_ == &Tokenizer::tag_open_state
        || state_ == &Tokenizer::end_tag_open_state || state_ == &Tokenizer::raw_text_state
        || state_ == &Tokenizer::rcdata_state) {
        flush_text(end_);  // a trailing "<" or "</" is text
    } else if (state_ == &Tokenizer::markup_declaration_open_state) {
        flush_text(markup_start_);  // "<!" at the very end: an empty bogus comment
        sink_.comment(source_ref(end_, end_));
    } else if (state_ == &Tokenizer::comment_start_state) {
        // comment_start_ is not set yet for a page ending in "<!--", so the empty range is taken
        // at the end instead.
        sink_.comment(source_ref(end_, end_));
    } else if (state_ == &Tokenizer::comment_state || state_ == &Tokenizer::bogus_comment_state) {
        sink_.comment(source_ref(comment_start_, end_));
    }
    // A tag cut off by the end of input is dropped.
}

}  // namespace velmora::html
