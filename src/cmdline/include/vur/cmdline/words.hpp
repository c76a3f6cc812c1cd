// A read-only view of an argument vector, whatever its element type.
#pragma once

#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace vur::cmdline {

/// The words of an argument vector, read as views whatever they are held in.
/// Refers to the words, which must outlive it.
class Words {
public:
    Words() = default;
    /// Words held as strings.
    Words(std::span<const std::string> words) noexcept
        : data_(words.data()), size_(words.size()), at_(&at_string) {}
    /// Words held as views.
    Words(std::span<const std::string_view> words) noexcept
        : data_(words.data()), size_(words.size()), at_(&at_view) {}
    /// Words as `argv` holds them; a null pointer reads as an empty word.
    Words(std::span<const char* const> words) noexcept
        : data_(words.data()), size_(words.size()), at_(&at_cstr) {}

    std::size_t size() const noexcept { return size_; }   ///< how many words
    bool empty() const noexcept { return size_ == 0; }    ///< whether there are none
    /// Word `i`, which must be there.
    std::string_view operator[](std::size_t i) const noexcept { return at_(data_, i); }

private:
    static std::string_view at_string(const void* d, std::size_t i) noexcept {
        return static_cast<const std::string*>(d)[i];
    }
    static std::string_view at_view(const void* d, std::size_t i) noexcept {
        return static_cast<const std::string_view*>(d)[i];
    }
    static std::string_view at_cstr(const void* d, std::size_t i) noexcept {
        const char* s = static_cast<const char* const*>(d)[i];
        // A null entry reads as an empty word, because constructing a string_view from a null
        // pointer is undefined.
        return s ? std::string_view(s) : std::string_view();
    }

    const void* data_ = nullptr;
    std::size_t size_ = 0;
    // Must agree with the element type behind `data_`, since the readers cast without checking.
    std::string_view (*at_)(const void*, std::size_t) noexcept = &at_view;
};

} // namespace vur::cmdline
