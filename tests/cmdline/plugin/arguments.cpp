// The plugin: built as a shared object whose symbols, the kinds' `KindInfo`
// among them, are hidden, so that each it names is a copy of its own.
#include "plugin/arguments.hpp"

namespace plugin {

void declare_arguments(vur::cmdline::CommandRef command) {
    namespace cl = vur::cmdline;
    command.arg("name").long_name("name");
    command.arg("file").long_name("file").kind<cl::Path>();
    command.arg("port").long_name("port").kind<cl::U32>();
    command.arg("offset").long_name("offset").kind<cl::I64>();
    command.arg("small").long_name("small").kind<cl::Integer<std::int16_t>>();
    command.arg("level").long_name("level").kind<cl::Bounded<unsigned, 1, 9>>();
    command.arg("sure").long_name("sure").kind<cl::Boolish>();
    command.arg("mode").long_name("mode").kind<ModeKind>();
    command.arg("celsius").long_name("celsius").kind<Celsius>();
    command.arg("kelvin").long_name("kelvin").kind<Kelvin>();
    command.arg("dry").long_name("dry").flag();
    command.arg("verbose").short_name('v').action(cl::Action::Count);
}

} // namespace plugin
