# The time that the Windows files carry, read in one place by the scripts that
# CPack runs over them (stage-times.cmake, msi.cmake): the caller's
# SOURCE_DATE_EPOCH where it is set, as for the build, or else midnight UTC of
# the release day. Sets release_epoch, a number of seconds since 1970.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(release_epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
    set(release_epoch "${CPACK_QUORBEL_RELEASE_EPOCH}")
endif()
if(NOT release_epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH \"${release_epoch}\" is not a number of seconds")
endif()
