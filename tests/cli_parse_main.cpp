// The parse-check program: the named checks of cli_parse.cpp, each handed to
// GoogleTest as a test of its own, with GoogleTest's options and report.
// Declared here rather than through cli_parse_support.hpp, which would have
// this file read GoogleTest and the whole grammar for one call.
namespace vur::cli_parse {
int run_checks(int argc, char** argv);
}

int main(int argc, char** argv) { return vur::cli_parse::run_checks(argc, argv); }
