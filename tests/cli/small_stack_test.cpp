// A parse fits a small stack: threads, fibres and coroutines with little
// stack may call try_parse_args. Every vector of the text table and a
// 100,000-word vector are parsed on a thread whose stack is 64 KiB; the
// deepest use of that stack is measured by painting it first and reported.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vur/cli/cli.hpp"

namespace {

constexpr std::size_t stack_bytes = 64 * 1024;
constexpr unsigned char paint = 0xA5;

struct Work {
    std::vector<std::vector<std::string>> vectors;
    std::size_t refused = 0;
};

void* run(void* arg) {
    auto* work = static_cast<Work*>(arg);
    for (const auto& argv : work->vectors) {
        // Plain and styled: the styled path writes colour and wraps help.
        work->refused += !vur::cli::try_parse_args(std::span<const std::string>(argv)).has_value();
        work->refused += !vur::cli::try_parse_args(std::span<const std::string>(argv), {60, true}).has_value();
    }
    return nullptr;
}

// Runs `work` on a thread with a painted stack of `stack_bytes`; returns how
// many bytes of it were touched.
std::size_t run_on_small_stack(Work& work) {
    std::vector<unsigned char> stack(stack_bytes, paint);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    EXPECT_EQ(pthread_attr_setstack(&attr, stack.data(), stack.size()), 0);
    pthread_t thread;
    EXPECT_EQ(pthread_create(&thread, &attr, &run, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    // The stack grows down: the first byte still painted, from the bottom, marks the deepest use.
    std::size_t untouched = 0;
    while (untouched < stack.size() && stack[untouched] == paint) ++untouched;
    return stack.size() - untouched;
}

std::vector<std::vector<std::string>> table_vectors() {
    std::ifstream in(VUR_TEST_DATA "/text_vectors.txt");
    std::vector<std::vector<std::string>> out;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with('#')) continue;
        if (line.starts_with('*')) line.erase(0, line.size() > 1 ? 2 : 1);
        std::vector<std::string> argv{"vur"};
        std::istringstream words(line);
        for (std::string w; words >> w;) argv.push_back(w);
        out.push_back(std::move(argv));
    }
    return out;
}

TEST(SmallStack, EveryTableVectorAndAHugeOneParseOn64KiB) {
    Work work;
    work.vectors = table_vectors();
    ASSERT_GT(work.vectors.size(), 500u);
    std::vector<std::string> huge{"vur", "new-alarm", "self", "10m"};
    huge.resize(100'000, "word");
    work.vectors.push_back(huge);
    const std::size_t used = run_on_small_stack(work);
    EXPECT_GT(work.refused, 0u); // the table holds refusals, help and results alike
    RecordProperty("stack_bytes_used", static_cast<int>(used));
    std::printf("deepest stack use: %zu bytes of %zu\n", used, stack_bytes);
}

} // namespace
