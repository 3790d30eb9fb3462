#ifndef ORVEL_TEST_DETAIL_COMPOSED_TEXT_HPP
#define ORVEL_TEST_DETAIL_COMPOSED_TEXT_HPP

// Text composed in memory: the log's entries and records, the context lines, the report, the JUnit
// document. Each is handed to its stream in one write (a synchronised standard stream makes every
// piece written to it a locked stdio call, and an unbuffered one a system call), or in pieces of
// 64 KiB for the report; the printing of values writes integers through its text_writer.

#include <orvel/test/basic_cstring.hpp>

#include <charconv>
#include <cstring>
#include <ios>
#include <locale>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <typeinfo>

namespace orvel {
namespace unit_test {
namespace ut_detail {

// Text in storage that only grows: an append is a test and a copy, where a string's append is a
// call into the standard library for every piece.
class text_buffer {
public:
    const_string view() const { return size_ ? const_string(data_.get(), size_) : const_string(); }
    std::size_t size() const { return size_; }
    // The characters from `first` to `last`, valid until the text next grows.
    const_string view(std::size_t first, std::size_t last) const {
        return const_string(data_.get() + first, data_.get() + last);
    }
    void clear() { size_ = 0; }
    void erase_front(std::size_t count) {
        if (count >= size_) {
            size_ = 0;
            return;
        }
        std::memmove(data_.get(), data_.get() + count, size_ - count);
        size_ -= count;
    }
    void append(char const* s, std::size_t n) {
        if (n == 0)
            return;
        if (n > capacity_ - size_)
            grow(n);
        std::memcpy(data_.get() + size_, s, n);
        size_ += n;
    }
    void append(std::size_t count, char c) {
        if (count == 0)
            return;
        if (count > capacity_ - size_)
            grow(count);
        std::memset(data_.get() + size_, c, count);
        size_ += count;
    }
    void append(char c) {
        if (size_ == capacity_)
            grow(1);
        data_[size_++] = c;
    }

private:
    // Room for `more` characters, at least doubling.
    [[gnu::noinline]] void grow(std::size_t more) {
        std::size_t capacity = capacity_ ? 2 * capacity_ : 256;
        while (capacity - size_ < more)
            capacity *= 2;
        std::unique_ptr<char[]> data(new char[capacity]);
        if (size_)
            std::memcpy(data.get(), data_.get(), size_);
        data_ = std::move(data);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// stream() appends to the text. compose_plainly_for() makes it format as a target stream would for
// the library's own text, and hand_back_layout() gives the target what composing left of its
// layout (a field width used up). The text's capacity is kept, so composing allocates nothing once it has
// grown to the longest text.
class composed_text : private std::streambuf {
public:
    composed_text() : stream_(this) { stream_.register_callback(&note_imbued, 0); }
    composed_text(composed_text const&) = delete;
    composed_text& operator=(composed_text const&) = delete;
    ~composed_text() override = default;

    // Empties the text; the stream to compose it with, with the settings of a new stream but the
    // classic locale, whatever the global one.
    std::ostream& compose_as_new() {
        text_.clear();
        flush_requested_ = false;
        stream_.clear();
        stream_.flags(std::ios_base::skipws | std::ios_base::dec);
        stream_.precision(6);
        stream_.width(0);
        stream_.fill(' ');
        if (!classic_) {
            stream_.imbue(std::locale::classic());
            classic_ = true;
        }
        return stream_;
    }

    // Empties the text; the stream to compose the library's own text with: the target's flags,
    // precision and width, but the classic locale, a blank fill and a good state, whatever the
    // target was left with, so that numbers and margins never depend on them.
    std::ostream& compose_plainly_for(std::ios_base const& target) {
        text_.clear();
        flush_requested_ = false;
        stream_.clear();
        stream_.flags(target.flags());
        stream_.precision(target.precision());
        stream_.width(target.width());
        stream_.fill(' ');
        if (!classic_) {
            stream_.imbue(std::locale::classic());
            classic_ = true;
        }
        return stream_;
    }

    // The flags, precision and width composing left, for the target; only those that differ are
    // written, so that in the usual case the target is only read (a passing check on another
    // thread reads it while an entry is written).
    void hand_back_layout(std::ios_base& target) const {
        if (target.flags() != stream_.flags())
            target.flags(stream_.flags());
        if (target.precision() != stream_.precision())
            target.precision(stream_.precision());
        if (target.width() != stream_.width())
            target.width(stream_.width());
    }

    // Whether the composing stream was flushed since the text was last emptied.
    bool flush_requested() const { return flush_requested_; }
    // Whether the composing stream's locale is known to be the classic one (it was given it, and
    // nothing imbued it since), which spares a copy of the locale to find out.
    bool composes_in_classic_locale() const { return classic_; }

    std::ostream& stream() { return stream_; }
    // The composed text whose stream `os` is, or null; a printer handed a stream can so append to
    // the text directly.
    static composed_text* of(std::ostream& os) {
        std::streambuf* const buffer = os.rdbuf();
        if (!buffer || typeid(*buffer) != typeid(composed_text))
            return nullptr;
        composed_text* const text = static_cast<composed_text*>(buffer);
        return &text->stream_ == &os ? text : nullptr;
    }
    // Valid until the text next changes.
    const_string text() const { return text_.view(); }
    void append(const_string text) { text_.append(text.begin(), text.size()); }
    void append(char c) { text_.append(c); }
    void append(std::size_t count, char c) { text_.append(count, c); }
    composed_text& operator+=(const_string text) {
        append(text);
        return *this;
    }
    composed_text& operator+=(char c) {
        append(c);
        return *this;
    }
    void clear() { text_.clear(); }
    // Drops the first `count` characters, keeping the rest.
    void erase_front(std::size_t count) { text_.erase_front(count); }
    void write_to(std::ostream& target) const {
        const_string const text = text_.view();
        target.write(text.begin(), static_cast<std::streamsize>(text.size()));
    }

private:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            text_.append(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(char const* s, std::streamsize n) override {
        text_.append(s, static_cast<std::size_t>(n));
        return n;
    }
    int sync() override {
        flush_requested_ = true;
        return 0;
    }

    // Any imbue, by the library or by a formatter writing into the stream, makes the locale unknown.
    static void note_imbued(std::ios_base::event event, std::ios_base& stream, int) {
        if (event == std::ios_base::imbue_event)
            static_cast<composed_text*>(dynamic_cast<std::ostream&>(stream).rdbuf())->classic_ = false;
    }

    text_buffer text_;
    bool flush_requested_ = false;
    bool classic_ = false;
    std::ostream stream_;
};

// Whether the stream writes an integer as std::to_chars does: in decimal, without a plus sign or a
// field width, in the classic locale (which groups no digits). classic: the locale is known to be
// the classic one.
inline bool writes_plain_decimal(std::ostream& os, bool classic = false) {
    std::ios_base::fmtflags const flags = os.flags();
    std::ios_base::fmtflags const base = flags & std::ios_base::basefield;
    return (base == std::ios_base::dec || base == 0) && !(flags & std::ios_base::showpos) &&
           os.width() == 0 && (classic || os.getloc() == std::locale::classic());
}

// Writes pieces to a stream exactly as the stream's own operations named here would; when the
// stream is that of the composed text and its settings cannot change the result, the pieces go
// straight into the text. Integers are converted without the stream's number formatting wherever
// that gives the same text.
class text_writer {
public:
    text_writer(std::ostream& os, composed_text* text)
        : os_(os), text_(text && &text->stream() == &os ? text : nullptr) {}

    // Whether the pieces go straight into a composed text.
    bool composes() const { return text_ != nullptr; }

    // os.write(text)
    text_writer& write(const_string text) {
        if (text_ && os_.good())
            text_->append(text);
        else
            os_.write(text.begin(), static_cast<std::streamsize>(text.size()));
        return *this;
    }
    // os << text
    text_writer& operator<<(char const* text) {
        if (direct())
            text_->append(const_string(text, std::char_traits<char>::length(text)));
        else
            os_ << text;
        return *this;
    }
    text_writer& operator<<(const_string text) {
        if (direct())
            text_->append(text);
        else
            os_ << text;
        return *this;
    }
    text_writer& operator<<(std::string const& text) {
        if (direct())
            text_->append(const_string(text));
        else
            os_ << text;
        return *this;
    }
    text_writer& operator<<(char c) {
        if (direct())
            text_->append(c);
        else
            os_ << c;
        return *this;
    }
    // os << value, for the integer types the library prints.
    text_writer& operator<<(unsigned long value) { return integer(value); }
    text_writer& operator<<(long long value) { return integer(value); }
    text_writer& operator<<(unsigned long long value) { return integer(value); }
    // A field of `width` fill characters: os.width(width); os << "".
    text_writer& margin(std::streamsize width) {
        if (text_ && os_.good()) {
            if (width > 0)
                text_->append(static_cast<std::size_t>(width), os_.fill());
            os_.width(0);
        } else {
            os_.width(width);
            os_ << "";
        }
        return *this;
    }

private:
    bool direct() const { return text_ && os_.width() == 0 && os_.good(); }

    // Without the stream's number formatting where that would give the same text.
    template <typename I>
    text_writer& integer(I value) {
        if (!os_.good() || !writes_plain_decimal(os_, text_ && text_->composes_in_classic_locale())) {
            os_ << value;
            return *this;
        }
        char digits[24];
        const_string const text(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
        if (text_)
            text_->append(text);
        else
            os_.write(text.begin(), static_cast<std::streamsize>(text.size()));
        return *this;
    }

    std::ostream& os_;
    composed_text* text_;
};

// The report's composition when `os` is the stream the report being made is composed with, null
// otherwise; a report format writes straight into it through a text_writer.
composed_text* report_composition_writing_to(std::ostream const& os);

// The log's composition while the log's state exists (set and cleared by the log).
inline composed_text* log_composition = nullptr;

// The log's composition when `os` is the stream it composes with, null otherwise; a formatter
// writes straight into it through a text_writer. Inline: a formatter asks for every piece.
inline composed_text* log_composition_writing_to(std::ostream const& os) {
    composed_text* const text = log_composition;
    return text && &os == &text->stream() ? text : nullptr;
}

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
