/*
 * Finds views that a scene fails to provide and turns each gap into a readable line. checkWiring
 * gives every component in the tree its own RequiredViews to fill, gathers what those report, and
 * adds the misses that need and needNamed stored on the scene root when they ran. A gap is noted
 * and the work carries on, so one pass can list many.
 */
#include "platform/engine/Wiring.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/engine/FindNamed.h"

namespace qv {
namespace {

std::string typeName(const Component& c) {
    // The raw type name is mangled; __cxa_demangle returns a malloc'd buffer, hence std::free as
    // the deleter. If it fails, the raw name is used.
    const char* raw = typeid(c).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? demangled.get() : raw;
}

std::string quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

std::string place(const View& v) {
    std::string p = v.path();
    return p.empty() ? std::string("the scene root") : quoted(p);
}

}  // namespace

// Null is tested first because destroyed() reads through the pointer. A view that is destroyed but
// not yet collected is still allocated, and counts as a gap.
RequiredViews& RequiredViews::operator()(const View* view, const char* field) {
    if (!view)
        missing_.push_back(owner_ + ": " + field + " is not set");
    else if (view->destroyed())
        missing_.push_back(owner_ + ": " + field + " is a view that is gone");
    return *this;
}

RequiredViews& RequiredViews::path(const View* from, std::string_view path) {
    if (!from)
        missing_.push_back(owner_ + ": no view to look up " + quoted(path) + " from");
    else if (!from->find(path))
        missing_.push_back(owner_ + ": no view at " + quoted(path) + " below " + place(*from));
    return *this;
}

RequiredViews& RequiredViews::named(const View* from, std::string_view name) {
    if (!from)
        missing_.push_back(owner_ + ": no view to look up " + quoted(name) + " from");
    else if (!findNamed(*from, name))
        missing_.push_back(owner_ + ": no view named " + quoted(name) + " below " + place(*from));
    return *this;
}

std::vector<std::string> checkWiring(const View& root) {
    std::vector<std::string> gaps;
    // forEach is not const, hence the cast; it visits hidden views too.
    const_cast<View&>(root).forEach([&gaps, &root](View& v) {
        for (const auto& c : v.components()) {
            RequiredViews need(typeName(*c) + " on " + quoted(v.path()), root);
            c->requireViews(need);
            gaps.insert(gaps.end(), need.missing().begin(), need.missing().end());
        }
    });
    // These exist only for lookups that have already run, so the code calling need() must run
    // before this check.
    gaps.insert(gaps.end(), root.missingViews().begin(), root.missingViews().end());
    return gaps;
}

View* need(const View& from, std::string_view path) {
    View* found = from.find(path);
    if (!found)
        const_cast<View&>(from).recordMissingView("no view at " + quoted(path) + " below " +
                                                  place(from));
    return found;
}

View* needNamed(const View& from, std::string_view name) {
    View* found = findNamed(from, name);
    if (!found)
        const_cast<View&>(from).recordMissingView("no view named " + quoted(name) + " below " +
                                                  place(from));
    return found;
}

}  // namespace qv
