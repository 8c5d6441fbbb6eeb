# Run by CPack before each generator packs the staged files: the uninstaller's
# list of what it removes, in sorted order. CPack writes it in the order the
# file system lists the staged files, which is another on another file system
# or machine, and takes a list given to it instead; the folders go deepest
# first, each after what it holds.

set(stage ${CPACK_TEMPORARY_DIRECTORY})
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${stage} ${stage}/*)
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${stage} ${stage}/*)
set(folders ${entries})
list(REMOVE_ITEM folders ${files})
list(SORT files)
list(SORT folders ORDER DESCENDING)
set(CPACK_NSIS_DELETE_FILES "")
foreach(file ${files})
    string(REPLACE "/" "\\" file "${file}")
    string(APPEND CPACK_NSIS_DELETE_FILES "  Delete \"\$INSTDIR\\${file}\"\n")
endforeach()
set(CPACK_NSIS_DELETE_DIRECTORIES "")
foreach(folder ${folders})
    string(REPLACE "/" "\\" folder "${folder}")
    string(APPEND CPACK_NSIS_DELETE_DIRECTORIES "  RMDir \"\$INSTDIR\\${folder}\"\n")
endforeach()
