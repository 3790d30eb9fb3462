#ifndef ORVEL_TEST_IMPL_REGISTRATION_IPP
#define ORVEL_TEST_IMPL_REGISTRATION_IPP

#include <orvel/test/registration.hpp>

#include <orvel/test/detail/data_case.hpp>
#include <orvel/test/detail/declared_places.hpp>
#include <orvel/test/detail/made_cases.hpp>
#include <orvel/test/detail/shared_fixtures.hpp>

#include <orvel/test/callback.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/setup_error.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <locale>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#if defined(__has_include)
#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define ORVEL_TEST_HAS_CXXABI 1
#endif
#endif

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace registry {

// The records in the order their constructors ran; constant-initialised, so that a record made
// during any dynamic initialisation finds them ready.
registration* s_first = nullptr;
registration** s_last = &s_first;
char const* s_program_name = nullptr;
listener_registration* s_first_listener = nullptr;
listener_registration** s_last_listener = &s_first_listener;
bool s_built = false;

void replace_all(std::string& text, std::string const& from, std::string const& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The value of the escape sequence at text[i] (just after the backslash), i moved past it.
char unescaped(char const* text, std::size_t& i) {
    char const c = text[i++];
    switch (c) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case 'x': {
        unsigned value = 0;
        for (; std::isxdigit(static_cast<unsigned char>(text[i])); ++i)
            value = value * 16 +
                    static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(text[i]))
                                              ? text[i] - '0'
                                              : std::tolower(static_cast<unsigned char>(text[i])) - 'a' + 10);
        return static_cast<char>(value);
    }
    default:
        if (c >= '0' && c <= '7') {
            unsigned value = static_cast<unsigned>(c - '0');
            for (int digits = 1; digits < 3 && text[i] >= '0' && text[i] <= '7'; ++digits, ++i)
                value = value * 8 + static_cast<unsigned>(text[i] - '0');
            return static_cast<char>(value);
        }
        return c;
    }
}

// The name a macro's spelled-out argument gives: the identifier, or the string literal's text.
std::string unit_name_of(char const* spelled) {
    if (spelled[0] != '"')
        return spelled;
    std::string name;
    for (std::size_t i = 1; spelled[i] != '\0' && spelled[i] != '"';) {
        if (spelled[i] == '\\')
            name += unescaped(spelled, ++i);
        else
            name += spelled[i++];
    }
    return name;
}

// A suite being built: its unit, the suite around it, where its registered members begin among
// its children, and what they are expected to fail. Their expected failures join the suite's only
// once they are complete, so that a suite's expected failures sum those of everything below it.
struct suite_entry {
    test_suite* unit;
    suite_entry* parent;
    std::size_t first_member;
    unsigned long member_failures;
};

// The shared fixtures of the suites, by the suite's identifier.
std::map<unit_id, std::vector<shared_fixture>>& s_shared_fixtures() {
    static std::map<unit_id, std::vector<shared_fixture>> fixtures;
    return fixtures;
}

class tree_maker final : public unit_maker {
public:
    explicit tree_maker(test_suite& master) : master_{&master, nullptr, master.children.size(), 0} {}

    void make(registration const& r) {
        current_ = &r;
        parent_ = suite_of(r.suite);
        r.make_units(*this);
    }

    // A name spelled as an identifier is the case's name as it stands. The case takes the record's
    // place.
    void make(case_record& r) {
        parent_ = suite_of(r.suite);
        decoration const* const decorations = r.decorations;
        test_case* const tc = r.name[0] == '"' ? make_recorded_case(r, unit_name_of(r.name))
                                               : make_recorded_case(r, const_string(r.name, r.name_length));
        join(*tc);
        if (decorations != nullptr) {
            decorate(*tc, decorations);
            parent_->member_failures += tc->expected_failures;
        }
    }

    void add_suite() override {
        auto const key = std::make_pair(parent_, unit_name_of(current_->name));
        auto found = by_name_.find(key);
        if (found == by_name_.end()) {
            test_suite* const suite = new test_suite(key.second);
            suites_.push_back(std::unique_ptr<suite_entry>(new suite_entry{suite, parent_, 0, 0}));
            join(*suite);
            found = by_name_.emplace(key, suites_.back().get()).first;
        }
        by_opening_[current_] = found->second;
        decorate(*found->second->unit, current_->decorations);
    }

    void add_type_case(char const* mangled_type_name, void (*run)()) override {
        add(make_case(unit_name_of(current_->name) + '<' + readable_type_name(mangled_type_name) + '>', run));
    }

    void add_sample_case(std::size_t index, std::size_t columns, void (*run)(void const*, std::size_t),
                         void const* context) override {
        std::string const place =
            columns == 0 ? std::to_string(index)
                         : std::to_string(index / columns) + ',' + std::to_string(index % columns);
        std::string const name = unit_name_of(current_->name) + '[' + place + ']';
        add(new test_case(name, callback0<unused>([run, context, index] { run(context, index); })));
    }

    void add_shared_fixture(shared_fixture_registration const& fixture) override {
        s_shared_fixtures()[parent_->unit->identifier].push_back(
            shared_fixture{fixture.name, fixture.make, fixture.destroy, nullptr});
    }

    void finish() {
        // Top down (a suite is made after the suite around it): a case without a time limit takes
        // the nearest one of the suites around it.
        std::map<suite_entry const*, unsigned int> limit_for_members{{&master_, 0u}};
        for (auto const& entry : suites_) {
            unsigned int const own = entry->unit->time_limit;
            unsigned int const limit = own != 0 ? own : limit_for_members[entry->parent];
            limit_for_members[entry.get()] = limit;
            if (limit != 0)
                for_each_member(*entry, [limit](test_unit& member) {
                    if (member.unit_type == unit_type_case && member.time_limit == 0)
                        member.time_limit = limit;
                });
        }
        // Bottom up: a suite is complete before its expected failures join the suite around it.
        for (auto entry = suites_.rbegin(); entry != suites_.rend(); ++entry) {
            test_suite& suite = *(*entry)->unit;
            suite.expected_failures += (*entry)->member_failures;
            (*entry)->parent->member_failures += suite.expected_failures;
        }
        master_.unit->expected_failures += master_.member_failures;
        resolve_prerequisites();
    }

private:
    void add(test_case* tc) {
        join(*tc);
        decorate(*tc, current_->decorations);
        parent_->member_failures += tc->expected_failures;
    }

    // The suite an opening made, for a record inside it; the master suite outside every suite. The
    // records of a suite's members follow each other, so the last one found is asked first.
    suite_entry* suite_of(registration const* opening) {
        if (opening == nullptr)
            return &master_;
        if (opening == last_opening_)
            return last_suite_;
        auto const enclosing = by_opening_.find(opening);
        if (enclosing == by_opening_.end())
            return &master_;
        last_opening_ = opening;
        last_suite_ = enclosing->second;
        return last_suite_;
    }

    // Makes tu a member of the suite being built.
    void join(test_unit& tu) {
        tu.parent_id = parent_->unit->identifier;
        parent_->unit->children.push_back(tu.identifier);
    }

    template <typename Action>
    static void for_each_member(suite_entry const& entry, Action action) {
        std::vector<unit_id> const& children = entry.unit->children;
        for (std::size_t i = entry.first_member; i < children.size(); ++i)
            action(framework::get_mutable(children[i]));
    }

    void decorate(test_unit& tu, decoration const* decorations) {
        for (decoration const* d = decorations; d->kind != decoration_end; ++d) {
            switch (d->kind) {
            case decoration_timeout:
                tu.time_limit = static_cast<unsigned int>(d->number);
                break;
            case decoration_expected_failures:
                tu.expected_failures = d->number;
                break;
            case decoration_prerequisite:
                prerequisites_.emplace_back(&tu, d->text);
                break;
            case decoration_label:
                tu.labels.emplace_back(d->text);
                break;
            case decoration_disabled:
                tu.disabled = true;
                break;
            case decoration_place:
                declare_unit(tu.identifier, *d);
                break;
            case decoration_end:
                break;
            }
        }
    }

    // Prerequisites named by path become identifiers once the whole tree stands.
    void resolve_prerequisites() {
        if (prerequisites_.empty())
            return;
        std::map<std::string, test_unit*> by_path;
        std::vector<test_unit*> pending{master_.unit};
        while (!pending.empty()) {
            test_unit* const tu = pending.back();
            pending.pop_back();
            by_path.emplace(tu->full_path(), tu);
            if (tu->unit_type == unit_type_suite)
                for (unit_id const member : static_cast<test_suite*>(tu)->children)
                    pending.push_back(&framework::get_mutable(member));
        }
        for (auto const& prerequisite : prerequisites_) {
            auto const found = by_path.find(prerequisite.second);
            if (found == by_path.end() || prerequisite.second[0] == '\0')
                throw setup_error(ut_detail::describe_unit(*prerequisite.first) + " depends on \"" +
                                  prerequisite.second + "\", which is not in the test tree");
            prerequisite.first->depends_on(found->second);
        }
    }

    suite_entry master_;
    std::vector<std::unique_ptr<suite_entry>> suites_;
    std::map<registration const*, suite_entry*> by_opening_;
    std::map<std::pair<suite_entry*, std::string>, suite_entry*> by_name_;
    std::vector<std::pair<test_unit*, char const*>> prerequisites_;
    registration const* current_ = nullptr;
    suite_entry* parent_ = nullptr;
    registration const* last_opening_ = nullptr;
    suite_entry* last_suite_ = nullptr;
};

} // namespace registry

registration::registration(char const* unit_name, registration const* enclosing,
                           decoration const* unit_decorations)
    : name(unit_name), suite(enclosing), decorations(unit_decorations), next(nullptr),
      cases_before(case_record_count()) {
    *registry::s_last = this;
    registry::s_last = &next;
}

void suite_registration::make_units(unit_maker& maker) const { maker.add_suite(); }

void shared_fixture_registration::make_units(unit_maker& maker) const { maker.add_shared_fixture(*this); }

std::vector<shared_fixture>* shared_fixtures_of(unit_id id) {
    auto& fixtures = registry::s_shared_fixtures();
    if (fixtures.empty())
        return nullptr;
    auto const found = fixtures.find(id);
    return found != fixtures.end() ? &found->second : nullptr;
}

std::string readable_type_name(char const* mangled) {
    std::string name = mangled;
#ifdef ORVEL_TEST_HAS_CXXABI
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> const demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    if (status == 0 && demangled)
        name = demangled.get();
#endif
    // The standard library's inline namespaces and the spelled-out standard strings say nothing
    // a reader needs.
    registry::replace_all(name, "std::__cxx11::", "std::");
    registry::replace_all(name, "std::__1::", "std::");
    registry::replace_all(name, "std::basic_string<char, std::char_traits<char>, std::allocator<char> >",
                          "std::string");
    registry::replace_all(name,
                          "std::basic_string<wchar_t, std::char_traits<wchar_t>, std::allocator<wchar_t> >",
                          "std::wstring");
    return name;
}

sample_watch::sample_watch(void const* sample, void (*print)(std::ostream&, void const*), char const* file,
                           std::size_t line)
    : sample_(sample), print_(print), file_(file), line_(line),
      failed_before_(results_collector.results(framework::current_test_case().identifier).assertions_failed),
      exceptions_before_(std::uncaught_exceptions()) {}

sample_watch::~sample_watch() {
    test_results const& record = results_collector.results(framework::current_test_case().identifier);
    bool const failed = record.assertions_failed > failed_before_ || record.aborted ||
                        std::uncaught_exceptions() > exceptions_before_;
    if (!failed)
        return;
    try {
        std::ostringstream text;
        text.imbue(std::locale::classic());
        text << "failed with the sample: ";
        print_(text, sample_);
        std::string const entry = text.str();
        unit_test_log << log::begin() << log::file(file_) << log::line(line_) << level_error
                      << const_string(entry) << log::end();
    } catch (...) {
        // Leaving a destructor that runs while an exception unwinds would end the process; the
        // sample is then left out rather than the report lost.
    }
}

listener_registration::listener_registration(test_observer& o) : observer(o), next(nullptr) {
    *registry::s_last_listener = this;
    registry::s_last_listener = &next;
}

void register_listeners() {
    for (listener_registration* l = registry::s_first_listener; l; l = l->next)
        framework::register_observer(l->observer);
}

program_name::program_name(char const* name) { registry::s_program_name = name; }

char const* master_suite_name() {
    return registry::s_program_name ? registry::s_program_name : "Test Program";
}

void build_registered_units(test_suite& master) {
    if ((!registry::s_first && case_record_count() == 0) || registry::s_built)
        return;
    registry::s_built = true;
    std::size_t records = case_record_count();
    for (registration const* r = registry::s_first; r; r = r->next)
        ++records;
    // Most records make one test case each.
    reserve_case_slots(records);
    registry::tree_maker maker(master);
    // The plain cases' records in their place among the others, as they were made.
    case_record_reader plain;
    std::size_t made = 0;
    for (registration const* r = registry::s_first; r; r = r->next) {
        for (; made < r->cases_before; ++made)
            maker.make(*plain.next());
        maker.make(*r);
    }
    while (case_record* const c = plain.next())
        maker.make(*c);
    maker.finish();
}

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
