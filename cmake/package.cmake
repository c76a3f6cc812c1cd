# Debian packages of the installed parts, made by CPack from a release build
# (`cpack --preset package`, CMakePresets.json):
#   libvur-cmdline-dev  the engine: libraries, headers, CMake and pkg-config files
#   libvur-cli-dev      the vur grammar, on libvur-cmdline-dev of the same version
#   vur                 the program, its completion scripts and manual page
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vur)
set(CPACK_PACKAGE_VENDOR "The vur developers")
set(CPACK_PACKAGE_CONTACT "The vur developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "The vur command grammar and its command-line parser engine")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_COMPONENTS_ALL cmdline cli)
if(VUR_BUILD_TOOLS)
  list(APPEND CPACK_COMPONENTS_ALL vur)
endif()

set(CPACK_DEBIAN_CMDLINE_PACKAGE_NAME libvur-cmdline-dev)
set(CPACK_COMPONENT_CMDLINE_DESCRIPTION
    "Command-line parser engine for C++ (static libraries and headers)\n"
    "A builder-style command-line parser engine in the manner of Rust's clap: a tree of commands and "
    "arguments, matched into typed values, with help, refusals, shell completion scripts and manual pages. "
    "Programs on it may be C++20 or later. CMake: find_package(vur_cmdline); pkg-config: vur_cmdline.")
set(CPACK_DEBIAN_CLI_PACKAGE_NAME libvur-cli-dev)
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "libvur-cmdline-dev (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_CLI_DESCRIPTION
    "The vur command grammar as a C++23 library (static library and headers)\n"
    "CMake: find_package(vur_cli); pkg-config: vur_cli.")
set(CPACK_DEBIAN_VUR_PACKAGE_NAME vur)
set(CPACK_DEBIAN_VUR_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_VUR_DESCRIPTION
    "Shows what a vur command line means\n"
    "With its help, refusals, shell completion scripts (bash, zsh, fish) and manual page.")
# The program's dependencies are read off it where dpkg-shlibdeps is installed.
find_program(VUR_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VUR_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_VUR_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_VUR_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()

include(CPack)
