#ifndef ORVEL_TEST_DETAIL_CHECK_SCRATCH_HPP
#define ORVEL_TEST_DETAIL_CHECK_SCRATCH_HPP

// The objects the reports of checks compose their texts in, lent out and given back per thread.
// Only the library's implementation files include this header.

#include <orvel/test/basic_cstring.hpp>
#include <orvel/test/detail/composed_text.hpp>

#include <cstddef>
#include <memory>
#include <vector>

namespace orvel {
namespace test_tools {
namespace tt_detail {

// Objects lent out and given back, so that what they hold (a stream's locale and facets, a text's
// capacity) is made once: making a stream costs more than the rest of a failure's report. A report made while
// another one composes (a check inside an operand's printer or inside a check's message) gets an object of
// its own. Each thread has its pool, so that checks failing on several threads at once share nothing.
template <typename T>
class lending_pool {
public:
    static lending_pool& of_this_thread() {
        thread_local lending_pool pool;
        return pool;
    }

    T* take() {
        for (slot& s : slots_) {
            if (!s.lent) {
                s.lent = true;
                return s.item.get();
            }
        }
        slots_.push_back({std::make_unique<T>(), true});
        return slots_.back().item.get();
    }

    void give_back(T const* item) {
        for (slot& s : slots_) {
            if (s.item.get() == item) {
                s.lent = false;
                return;
            }
        }
    }

private:
    struct slot {
        std::unique_ptr<T> item;
        bool lent;
    };

    std::vector<slot> slots_;
};

// A stream of the pool with the settings and emptiness of a new one (the classic locale, whatever
// the global one), for the reports of failed checks and the messages streamed after checks.
unit_test::ut_detail::composed_text* take_scratch();
void give_back_scratch(unit_test::ut_detail::composed_text* text);

// A stream of the pool, lent for this object's life.
class scratch_text {
public:
    scratch_text() : stream_(take_scratch()) {}
    scratch_text(scratch_text const&) = delete;
    scratch_text& operator=(scratch_text const&) = delete;
    ~scratch_text() { give_back_scratch(stream_); }

    std::ostream& stream() const { return stream_->stream(); }
    // Valid until the next call or the end of the lease.
    unit_test::const_string text() const { return stream_->text(); }

private:
    unit_test::ut_detail::composed_text* stream_;
};

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
