// A command line of the guide's tests, split at spaces and kept as long as
// what is matched from it.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace guide {

struct Line {
    std::vector<std::string> words;
    explicit Line(std::string_view text) {
        for (std::size_t at = 0; at <= text.size();) {
            const std::size_t end = std::min(text.find(' ', at), text.size());
            words.emplace_back(text.substr(at, end - at));
            at = end + 1;
        }
    }
};

} // namespace guide
