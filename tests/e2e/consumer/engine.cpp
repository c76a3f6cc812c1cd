// Uses the installed engine alone: the style of a stream that nothing is
// known about.
#include <vur/cmdline/terminal.hpp>

#include <cstdio>

int main() {
    const vur::cmdline::Style style = vur::cmdline::decide_style({}, {});
    std::printf("width %zu, colour %s\n", style.width, style.color ? "on" : "off");
    return 0;
}
