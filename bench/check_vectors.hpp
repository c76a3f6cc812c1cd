// The argument vectors of the 43 parse checks (tests/cli_parse.cpp), grouped
// by family, and the longer inputs of the scaling runs. Shared by the
// benchmarks and the instruction counter so that both measure the same work.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vur::bench {

struct CheckVector {
    std::string_view family;
    std::vector<std::string_view> words; // words[0] is the program name
};

inline std::vector<CheckVector> check_vectors() {
    return {
        {"setup", {"vur", "setup", "testid"}},
        {"setup", {"vur", "setup", "testid", "wait"}},
        {"poll", {"vur", "poll", "myid"}},
        {"poll", {"vur", "poll", "myid", "listen", "--setup", "--live", "--psyche"}},
        {"poll", {"vur", "poll", "myid", "--session-id", "abc-123-uuid"}},
        {"doctor", {"vur", "doctor"}},
        {"doctor", {"vur", "doctor", "--fix"}},
        {"send", {"vur", "send", "target", "from"}},
        {"send", {"vur", "send", "target"}},
        {"send", {"vur", "send", "target", "--reply-to", "myid"}},
        {"send", {"vur", "send", "target", "from", "--deferred"}},
        {"send", {"vur", "deliver", "target", "from"}},
        {"ring", {"vur", "ring", "target", "from"}},
        {"ring", {"vur", "ring", "target"}},
        {"ring", {"vur", "ask", "target", "from"}},
        {"reply", {"vur", "reply", "sender", "myid"}},
        {"list", {"vur", "list"}},
        {"stop", {"vur", "stop", "myid"}},
        {"stop", {"vur", "stop", "--all"}},
        {"cleanup-session", {"vur", "cleanup-session"}},
        {"cleanup-session", {"vur", "cleanup-session", "sess123"}},
        {"gsd-setup", {"vur", "gsd-setup"}},
        {"reboot", {"vur", "reboot", "myid"}},
        {"reboot", {"vur", "reboot"}},
        {"stash", {"vur", "stash", "myid"}},
        {"stash", {"vur", "stash", "myid", "has_psyche"}},
        {"session-resume", {"vur", "session-resume"}},
        {"live", {"vur", "live", "start", "waffle"}},
        {"live", {"vur", "live", "start", "waffle", "--period", "600"}},
        {"live", {"vur", "live", "stop", "myid"}},
        {"live", {"vur", "live", "stop", "--all"}},
        {"live", {"vur", "live", "list"}},
        {"live", {"vur", "live", "commune", "selfid"}},
        {"live", {"vur", "live", "commune"}},
        {"live", {"vur", "live", "amend-signoff", "zorvo", "extra", "work", "done"}},
        {"live", {"vur", "live", "pulse-wait", "120"}},
        {"live", {"vur", "live", "list-psyches"}},
        {"live", {"vur", "live", "context-save", "selfid", "summary", "text"}},
        {"live", {"vur", "live", "psyche-download", "selfid"}},
        {"live", {"vur", "live", "clear-psyche", "selfid"}},
        {"live", {"vur", "live", "revive", "myid"}},
        {"live", {"vur", "live", "revive", "myid", "--period", "300"}},
        {"reject", {"vur", "foobar"}},
    };
}

inline constexpr std::size_t check_vector_count = 43;

// `vur live amend-signoff me` followed by `count` trailing words, which all
// land in the message list.
inline std::vector<std::string_view> trailing_words(std::size_t count) {
    std::vector<std::string_view> words{"vur", "live", "amend-signoff", "me"};
    words.resize(words.size() + count, "word");
    return words;
}

// A single word of `bytes` bytes, for `vur send <word>`.
inline std::string long_word(std::size_t bytes) { return std::string(bytes, 'x'); }

} // namespace vur::bench
