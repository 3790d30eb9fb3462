#ifndef ORVEL_TEST_SINGLETON_HPP
#define ORVEL_TEST_SINGLETON_HPP

namespace orvel {
namespace unit_test {

class noncopyable {
protected:
    noncopyable() = default;
    ~noncopyable() = default;

public:
    noncopyable(noncopyable const&) = delete;
    noncopyable& operator=(noncopyable const&) = delete;
};

// The base of each process-wide object: one function-local static instance, made on first use.
template <typename T>
class singleton : private noncopyable {
public:
    static T& instance() {
        static T the_instance;
        return the_instance;
    }

protected:
    singleton() = default;
    ~singleton() = default;
};

} // namespace unit_test
} // namespace orvel

#endif
