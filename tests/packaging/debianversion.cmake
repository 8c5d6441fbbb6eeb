# Fails when the upstream part of debian/changelog's newest version is not the
# QUORBEL_VERSION that cmake/Version.cmake sets: the Debian package would then carry
# a program of another version than its own.
# Usage: cmake -DLISTS=cmake/Version.cmake -DCHANGELOG=debian/changelog -P debianversion.cmake
file(READ "${LISTS}" lists)
string(REGEX MATCH "set\\(QUORBEL_VERSION ([^ )]+)" _ "${lists}")
set(program_version "${CMAKE_MATCH_1}")
file(STRINGS "${CHANGELOG}" newest LIMIT_COUNT 1)
string(REGEX MATCH "^quorbel \\(([0-9]+:)?([^)]+)-[^-)]+\\)" _ "${newest}")
set(package_version "${CMAKE_MATCH_2}")
if(program_version STREQUAL "" OR package_version STREQUAL "")
    message(FATAL_ERROR "no version found: '${program_version}' in ${LISTS}, '${package_version}' in ${CHANGELOG}")
endif()
if(NOT program_version STREQUAL package_version)
    # NOTICE is printed as it is, where an error's text is wrapped.
    message(NOTICE "${CHANGELOG} says ${package_version}, ${LISTS} says QUORBEL_VERSION ${program_version}")
    message(FATAL_ERROR "the versions differ")
endif()
