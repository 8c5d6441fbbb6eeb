# Run by CPack after each generator: the zip is written once more from the
# same staged files, by Info-ZIP's zip. CPack's zip holds the files in the
# order the file system lists them, which is another on another file system or
# machine, and the times each file was last read and changed, which no one can
# set; zip -X writes none but the time each was written, here the release's.

foreach(package ${CPACK_PACKAGE_FILES})
    if(NOT package MATCHES "\\.zip$")
        continue()
    endif()
    # The zip's top folder is the staging folder, inside CPack's own.
    get_filename_component(parent ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY)
    get_filename_component(top ${CPACK_TEMPORARY_DIRECTORY} NAME)
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${parent} ${CPACK_TEMPORARY_DIRECTORY}/*)
    list(APPEND entries ${top})
    # By bytes, whatever the locale; each folder before what it holds.
    list(SORT entries)
    list(JOIN entries "\n" listing)
    file(WRITE ${parent}/zip-entries.txt "${listing}\n")
    file(REMOVE ${package})
    # A zip keeps each file's time as a clock on the wall shows it, in the
    # time zone of the machine that packs: UTC, wherever that is. Without -r,
    # zip takes a folder as an entry of its own, not all that is in it again.
    # ZIPOPT would add options of the caller's.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC --unset=ZIPOPT --unset=ZIP
            ${CPACK_QUORBEL_ZIP} -X -q ${package} -@
        INPUT_FILE ${parent}/zip-entries.txt WORKING_DIRECTORY ${parent} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
