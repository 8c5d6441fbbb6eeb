# Builds for 64-bit ARM Debian (arm64) on an amd64 Debian, with Debian's cross
# compiler and the arm64 libraries of the same release installed beside the
# amd64 ones (dpkg --add-architecture arm64). Qt's moc, uic and rcc are the
# amd64 ones, found through the amd64 Qt's CMake files.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
# GCC unless the build names another compiler (clang for the fuzz targets,
# with CMAKE_CXX_COMPILER_TARGET=aarch64-linux-gnu).
if(NOT DEFINED CMAKE_CXX_COMPILER)
    set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
endif()
# The arm64 libraries and CMake packages lie below /usr/lib/aarch64-linux-gnu,
# in the same root as the build machine's, which CMake searches by the
# compiler's own architecture name.
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64")
set(QT_HOST_PATH /usr CACHE PATH "The build machine's Qt, for its tools")
# Below the build machine's own multiarch folder, as dpkg names it.
execute_process(COMMAND dpkg-architecture --query DEB_BUILD_MULTIARCH
    OUTPUT_VARIABLE quorbel_build_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${quorbel_build_multiarch}/cmake CACHE PATH "The build machine's Qt CMake files")
# The arm64 programs the build and CTest run (the picture generator, the
# tests) run under user-mode qemu, statically linked: qemu-aarch64-static from
# qemu-user-static on Debian 12, qemu-aarch64 from qemu-user on Debian 13.
find_program(QUORBEL_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
# The arm64 loader and libraries come from Debian's arm64 packages, at the
# places an arm64 Debian has them, so qemu needs no prefix of its own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORBEL_QEMU_AARCH64})
