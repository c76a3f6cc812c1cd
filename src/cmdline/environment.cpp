#include "vur/cmdline/environment.hpp"

#include <unistd.h>

namespace vur::cmdline {

namespace {
// "NAME=value" naming `name`: the value.
std::optional<std::string_view> value_of(std::string_view entry, std::string_view name) noexcept {
    if (entry.size() > name.size() && entry[name.size()] == '=' && entry.starts_with(name))
        return entry.substr(name.size() + 1);
    return std::nullopt;
}
} // namespace

char* const* Environment::process_entries() noexcept { return environ; }

std::optional<std::string_view> Environment::find(std::string_view name) const noexcept {
    if (!is_environment_name(name)) return std::nullopt;
    if (own_) {
        for (std::string_view entry : entries_)
            if (auto v = value_of(entry, name)) return v;
        return std::nullopt;
    }
    // environ rather than getenv: the name is not NUL-terminated, and
    // nothing is copied.
    for (char** e = environ; e != nullptr && *e != nullptr; ++e)
        if (auto v = value_of(*e, name)) return v;
    return std::nullopt;
}

} // namespace vur::cmdline
