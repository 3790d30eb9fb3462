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

namespace ut_detail {

// Makes the library's process-wide objects, in the one order the framework binds them (the log,
// the unit test monitor, the results collector, the progress monitor), the first time any of them
// is asked for. So they exist, and are destroyed at exit, in that order whichever file of the
// program asks first and whatever the order of its includes. Set once, during the static
// initialisation that binds the objects' references, before any thread of the program's runs.
void make_process_objects();
inline bool process_objects_made = false;

} // namespace ut_detail

// The base of each process-wide object: one function-local static instance, made on first use.
template <typename T>
class singleton : private noncopyable {
public:
    static T& instance() {
        if (!ut_detail::process_objects_made)
            ut_detail::make_process_objects();
        return made();
    }

protected:
    singleton() = default;
    ~singleton() = default;

private:
    friend void ut_detail::make_process_objects();

    static T& made() {
        static T the_instance;
        return the_instance;
    }
};

} // namespace unit_test
} // namespace orvel

#endif
