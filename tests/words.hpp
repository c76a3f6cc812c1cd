// A short argument vector written as a constant: the words of one row of a
// test table. The capacity is fixed so that a table of rows is constant data
// that the compiler lays out, with no code to construct strings or vectors;
// a row with more words than fit does not compile. A std::span of
// std::string_view views it.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

namespace vur::test {

class Words {
public:
    static constexpr std::size_t capacity = 16;

    constexpr Words() = default;
    constexpr Words(std::initializer_list<std::string_view> words) {
        if (words.size() > capacity) std::abort(); // in a constant table: a compile error
        for (std::string_view word : words) items_[size_++] = word;
    }

    constexpr const std::string_view* data() const { return items_; }
    constexpr const std::string_view* begin() const { return items_; }
    constexpr const std::string_view* end() const { return items_ + size_; }
    constexpr std::size_t size() const { return size_; }
    constexpr bool empty() const { return size_ == 0; }
    constexpr std::string_view operator[](std::size_t i) const { return items_[i]; }

private:
    std::string_view items_[capacity]{};
    std::size_t size_ = 0;
};

} // namespace vur::test
