# Runs at install time, inside cmake_install.cmake, with the final prefix.
foreach(dir bindir libexecdir datadir mandir)
    if(IS_ABSOLUTE "${quorbel_${dir}}")
        set(${dir} "${quorbel_${dir}}")
    else()
        set(${dir} "${CMAKE_INSTALL_PREFIX}/${quorbel_${dir}}")
    endif()
endforeach()

set(app_id "${quorbel_app_id}")
set(version "${quorbel_version}")
set(man_date "${quorbel_man_date}")
set(exec "${bindir}/quorbel")
set(path "${datadir}/quorbel")
if(exec MATCHES "\n" OR path MATCHES "\n")
    message(FATAL_ERROR "A desktop entry cannot name a folder with a line break: ${datadir}")
endif()

# The desktop entry's Exec is a command line: a program path with a blank or
# any other character that the desktop would read as syntax is given in double
# quotes, with ", `, $ and \ escaped there; % is doubled everywhere. Both keys
# are strings as well, where a backslash is escaped once more.
set(entry_exec "${exec}")
if(entry_exec MATCHES "[ \t\"'\\><~|&;$*?#()`]")
    string(REGEX REPLACE "([\"`$\\])" "\\\\\\1" entry_exec "${entry_exec}")
    set(entry_exec "\"${entry_exec}\"")
endif()
string(REPLACE "%" "%%" entry_exec "${entry_exec}")
string(REPLACE "\\" "\\\\" entry_exec "${entry_exec}")
string(REPLACE "\\" "\\\\" entry_path "${path}")
file(RELATIVE_PATH launcher_to_program "${bindir}" "${libexecdir}/quorbel/quorbel")
file(RELATIVE_PATH launcher_to_data "${bindir}" "${datadir}/quorbel")

# Written outside the build tree, which may belong to another user than the
# install (`sudo cmake --install build`) or be read-only; one folder per
# install, so that two at once do not meet.
set(temp "$ENV{TMPDIR}")
if(NOT IS_DIRECTORY "${temp}")
    set(temp /tmp)
endif()
string(RANDOM LENGTH 12 once)
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}${once}")
set(out "${temp}/quorbel-install-${destination}")
file(REMOVE_RECURSE "${out}")
configure_file("${quorbel_data_source}/quorbel.in" "${out}/quorbel" @ONLY)
configure_file("${quorbel_data_source}/${app_id}.desktop.in" "${out}/${app_id}.desktop" @ONLY)
configure_file("${quorbel_data_source}/quorbel.1.in" "${out}/quorbel.1" @ONLY)

file(COPY_FILE "${quorbel_changelog}" "${out}/changelog")

foreach(page quorbel.1 changelog)
    set(input "${out}/${page}")
    # -n keeps the name and time out of the archive, as Debian wants.
    execute_process(COMMAND gzip -9n -c "${input}" OUTPUT_FILE "${out}/${page}.gz" RESULT_VARIABLE gzipped)
    if(NOT gzipped STREQUAL "0")
        file(REMOVE_RECURSE "${out}")
        message(FATAL_ERROR "gzip could not compress ${page}: ${gzipped}")
    endif()
endforeach()

file(INSTALL DESTINATION "${bindir}" TYPE PROGRAM FILES "${out}/quorbel")
file(INSTALL DESTINATION "${datadir}/applications" TYPE FILE FILES "${out}/${app_id}.desktop")
file(INSTALL DESTINATION "${mandir}/man1" TYPE FILE FILES "${out}/quorbel.1.gz")
file(INSTALL DESTINATION "${datadir}/doc/quorbel" TYPE FILE FILES "${out}/changelog.gz")
file(REMOVE_RECURSE "${out}")
