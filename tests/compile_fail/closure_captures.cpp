// Closures that must not compile: each case is built alone with -DCASE=<name> and the build must fail
// with the message of the capture check. The case `storable` must compile, so a failure of the others
// is known to come from the check and not from a broken set-up.
#include "rt/fn.hpp"
#include "rt/str.hpp"

#include <string>

namespace {

struct Widget {
    int64_t count = 0;
    rt::Fn<void()> handler() {
#if CASE_this
        return [this] { ++count; };
#else
        return {};
#endif
    }
};

[[maybe_unused]] void cases() {
    int64_t n = 1;
    rt::Str name = rt::Str("n");
    int64_t* where = &n;
    std::string text = "t";
    rt::Lens<int64_t> lens = rt::Lens<int64_t>::of(n);
    (void)where, (void)text, (void)lens, (void)name;
#if CASE_storable
    rt::Fn<int64_t()> a = rt::fn(name, n, [](const rt::Str& s, int64_t k) { return s.count() + k; });
    rt::Fn<int64_t()> b = rt::fn(rt::borrow(lens), [](rt::Lens<int64_t> l) { return l(); });
    rt::Fn<void()> c = [] {};
    (void)a, (void)b, (void)c;
#elif CASE_reference_default
    rt::Fn<int64_t()> f = [&] { return n; };
#elif CASE_reference
    rt::Fn<int64_t()> f = [&n] { return n; };
#elif CASE_pointer_by_value
    rt::Fn<int64_t()> f = [where] { return *where; };
#elif CASE_value_capture
    rt::Fn<int64_t()> f = [n] { return n; };
#elif CASE_fn_pointer
    rt::Fn<int64_t()> f = rt::fn(where, [](int64_t* p) { return *p; });
#elif CASE_fn_std_string
    rt::Fn<int64_t()> f = rt::fn(text, [](const std::string& s) { return int64_t(s.size()); });
#elif CASE_fn_lens_unwrapped
    rt::Fn<int64_t()> f = rt::fn(lens, [](rt::Lens<int64_t> l) { return l(); });
#elif CASE_fn_capturing_body
    rt::Fn<int64_t()> f = rt::fn(name, [&n](const rt::Str&) { return n; });
#endif
}

} // namespace

int main() { return 0; }
