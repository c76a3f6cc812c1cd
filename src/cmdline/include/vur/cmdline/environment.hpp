// Where an argument's environment variable is looked up: the process's
// environment, or a list of "NAME=value" entries the caller hands in (a
// test, a sandbox, a request from elsewhere). Looking up only reads, so a
// match stays safe to run in several threads as long as nobody changes the
// process's environment meanwhile.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace vur::cmdline {

/// Whether a variable can be called `name`: not empty, and no '=' (which
/// ends the name in "NAME=value") or NUL (which ends the entry).
constexpr bool is_environment_name(std::string_view name) noexcept {
    return !name.empty() && name.find_first_of(std::string_view("=\0", 2)) == std::string_view::npos;
}

/// Where environment variables are read: the process's, or entries of the caller's.
class Environment {
public:
    /// The process's environment.
    static Environment process() noexcept { return Environment(); }
    /// Exactly these entries, "NAME=value" each; referred to, not copied.
    explicit Environment(std::span<const std::string_view> entries) noexcept : entries_(entries), own_(true) {}

    /// The value of `name`, or nothing when it is not set (an empty value is
    /// a value) or no variable can be called so (is_environment_name).
    std::optional<std::string_view> find(std::string_view name) const noexcept;
    /// Calls `f` with every "NAME=value" entry, in order: for a caller that
    /// looks up many names, one pass instead of one per name.
    template <class F> void for_each_entry(F&& f) const {
        if (own_) {
            for (std::string_view entry : entries_) f(entry);
            return;
        }
        for (char* const* e = process_entries(); e != nullptr && *e != nullptr; ++e) f(std::string_view(*e));
    }

private:
    Environment() noexcept = default;
    static char* const* process_entries() noexcept;
    std::span<const std::string_view> entries_;
    bool own_ = false; // entries_ rather than the process's
};

} // namespace vur::cmdline
