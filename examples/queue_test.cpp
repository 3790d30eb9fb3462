// A fixture shared by the cases of a suite: each case starts from the same three queues, made
// afresh for it, and changes them as it likes.
#include <orvel/test.hpp>

#include <cstddef>
#include <memory>

// The code under test: a first-in first-out queue on a singly linked list.
template <typename T>
class queue {
public:
    void push(T value) {
        std::unique_ptr<node> added(new node{std::move(value), nullptr});
        node* const raw = added.get();
        if (last_)
            last_->next = std::move(added);
        else
            first_ = std::move(added);
        last_ = raw;
        ++size_;
    }

    // The oldest element, taken out; the queue must not be empty.
    T pop() {
        T value = std::move(first_->value);
        first_ = std::move(first_->next);
        if (!first_)
            last_ = nullptr;
        --size_;
        return value;
    }

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }

    // A new queue of the elements changed by f, in the same order.
    template <typename F>
    queue map(F f) const {
        queue result;
        for (node const* n = first_.get(); n; n = n->next.get())
            result.push(f(n->value));
        return result;
    }

private:
    struct node {
        T value;
        std::unique_ptr<node> next;
    };
    std::unique_ptr<node> first_;
    node* last_ = nullptr;
    std::size_t size_ = 0;
};

// Set-up: an empty queue, one of one element and one of two.
struct three_queues {
    three_queues() {
        one.push(1);
        two.push(2);
        two.push(3);
    }

    queue<int> none;
    queue<int> one;
    queue<int> two;
};

ORVEL_TEST_SUITE_FIXTURE(a_queue, three_queues)

ORVEL_TEST_CASE(starts_empty) {
    ORVEL_CHECK(none.empty());
    ORVEL_CHECK_EQUAL(none.size(), 0u);
}

ORVEL_TEST_CASE(gives_elements_back_in_order) {
    ORVEL_CHECK_EQUAL(one.pop(), 1);
    ORVEL_CHECK(one.empty());
    ORVEL_CHECK_EQUAL(two.pop(), 2);
    ORVEL_CHECK_EQUAL(two.pop(), 3);
    ORVEL_CHECK(two.empty());
}

ORVEL_TEST_CASE(takes_new_elements_after_the_old_ones) {
    two.push(4);
    ORVEL_REQUIRE_EQUAL(two.size(), 3u);
    ORVEL_CHECK_EQUAL(two.pop(), 2);
    ORVEL_CHECK_EQUAL(two.pop(), 3);
    ORVEL_CHECK_EQUAL(two.pop(), 4);
}

ORVEL_TEST_CASE(maps_into_a_new_queue) {
    queue<int> doubled = two.map([](int value) { return value * 2; });
    ORVEL_CHECK_EQUAL(two.size(), 2u);
    ORVEL_REQUIRE_EQUAL(doubled.size(), 2u);
    ORVEL_CHECK_EQUAL(doubled.pop(), 4);
    ORVEL_CHECK_EQUAL(doubled.pop(), 6);
}

ORVEL_TEST_SUITE_END()
