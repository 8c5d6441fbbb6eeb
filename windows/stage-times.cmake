# Run by CPack over the staged files before each generator packs them: the zip
# keeps each file's time and mode, the setup program each file's time, the
# MSI's cabinet each file's time. The build's own times and the umask it ran
# under would make two builds of the same source differ, so every file and
# folder takes the release's time and one mode.

set(stage ${CPACK_TEMPORARY_DIRECTORY})
include(${CMAKE_CURRENT_LIST_DIR}/release-time.cmake)
# CMake can set a file's time only to now; GNU touch takes any.
execute_process(COMMAND chmod -R u=rwX,go=rX ${stage} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND find ${stage} -exec touch --no-dereference --date=@${release_epoch} {} +
    COMMAND_ERROR_IS_FATAL ANY)
