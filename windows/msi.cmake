# Makes the Windows Installer package for schools, which Group Policy assigns
# to computers and Intune takes as a line-of-business app: per machine, into
# Program Files\Quorbel, with a Start-menu entry and an "Apps" entry, replacing
# an older Quorbel in place and refusing to go back to one. Run by CPack's
# External generator over the files staged as for the zip and the setup; wixl
# (msitools) builds the package from the WiX source written here.

set(stage ${CPACK_TEMPORARY_DIRECTORY})
set(name ${CPACK_PACKAGE_FILE_NAME})
set(version ${CPACK_PACKAGE_VERSION})
# cmake/Version.cmake took only a version that Windows Installer can compare.
# Each version its own product, the same code each time it is built.
string(UUID product_code NAMESPACE ${CPACK_QUORBEL_MSI_UPGRADE_CODE} NAME "Quorbel ${version} windows-x64"
    TYPE SHA1 UPPER)

# XML's special characters in a text.
function(xml_text out text)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    string(REPLACE "\"" "&quot;" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# An identifier for a path, the same in every build: WiX takes letters, digits,
# "_" and "." in at most 72 characters.
function(wix_id out kind path)
    string(MD5 hash "${path}")
    set(${out} ${kind}${hash} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${stage} ${stage}/*)
list(SORT files)
if(NOT EXISTS ${stage}/quorbel.exe)
    message(FATAL_ERROR "${stage} holds no quorbel.exe")
endif()
set(size 0)
foreach(file ${files})
    file(SIZE ${stage}/${file} bytes)
    math(EXPR size "${size} + ${bytes}")
endforeach()
# "Apps" counts in KiB.
math(EXPR size_kib "(${size} + 1023) / 1024")

# The folders as nested <Directory> elements, each file a component of its
# own, keyed by the file; the program's also carries the Start-menu entry,
# which starts it in its own folder, where bilder/ lies.
# wixl takes only paths relative to where it runs, the folder above the stage.
file(RELATIVE_PATH stage_from_top ${CPACK_TOPLEVEL_DIRECTORY} ${stage})
set(components)
function(write_folder out folder indent)
    set(xml)
    foreach(file ${files})
        get_filename_component(parent "${file}" DIRECTORY)
        if(NOT parent STREQUAL folder)
            continue()
        endif()
        get_filename_component(file_name "${file}" NAME)
        xml_text(source "${stage_from_top}/${file}")
        if(file STREQUAL "quorbel.exe")
            string(APPEND xml "${indent}<Component Id=\"program\" Guid=\"*\" Win64=\"yes\">
${indent}  <File Id=\"quorbel.exe\" Source=\"${source}\" KeyPath=\"yes\"/>
${indent}  <Shortcut Id=\"start_menu\" Directory=\"ProgramMenuFolder\" Name=\"Quorbel\"
${indent}      Description=\"${summary}\" Target=\"[#quorbel.exe]\" WorkingDirectory=\"INSTALLDIR\"/>
${indent}</Component>
")
            list(APPEND components program)
        else()
            wix_id(component c "${file}")
            wix_id(file_id f "${file}")
            xml_text(long_name "${file_name}")
            string(APPEND xml "${indent}<Component Id=\"${component}\" Guid=\"*\" Win64=\"yes\">\
<File Id=\"${file_id}\" Name=\"${long_name}\" Source=\"${source}\" KeyPath=\"yes\"/></Component>
")
            list(APPEND components ${component})
        endif()
    endforeach()
    # The folders directly below this one.
    set(subfolders)
    foreach(file ${files})
        if(folder STREQUAL "")
            set(below "${file}")
        else()
            string(FIND "${file}" "${folder}/" at)
            if(NOT at EQUAL 0)
                continue()
            endif()
            string(LENGTH "${folder}/" length)
            string(SUBSTRING "${file}" ${length} -1 below)
        endif()
        if(below MATCHES "^([^/]+)/")
            if(folder STREQUAL "")
                list(APPEND subfolders "${CMAKE_MATCH_1}")
            else()
                list(APPEND subfolders "${folder}/${CMAKE_MATCH_1}")
            endif()
        endif()
    endforeach()
    list(REMOVE_DUPLICATES subfolders)
    foreach(subfolder ${subfolders})
        get_filename_component(folder_name "${subfolder}" NAME)
        wix_id(folder_id d "${subfolder}")
        xml_text(folder_name "${folder_name}")
        write_folder(inner "${subfolder}" "${indent}  ")
        string(APPEND xml "${indent}<Directory Id=\"${folder_id}\" Name=\"${folder_name}\">
${inner}${indent}</Directory>
")
    endforeach()
    set(components ${components} PARENT_SCOPE)
    set(${out} "${xml}" PARENT_SCOPE)
endfunction()
xml_text(summary "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}")
write_folder(tree "" "          ")
list(TRANSFORM components REPLACE "(.+)" "      <ComponentRef Id=\"\\1\"/>")
list(JOIN components "\n" component_refs)

xml_text(vendor "${CPACK_PACKAGE_VENDOR}")
file(COPY_FILE ${CPACK_QUORBEL_MSI_ICON} ${CPACK_TOPLEVEL_DIRECTORY}/quorbel.ico)
# German throughout: the package's language, its texts in Windows' Western
# code page, and the refusal an older package meets over a newer one.
file(WRITE ${CPACK_TOPLEVEL_DIRECTORY}/${name}.wxs "<?xml version=\"1.0\" encoding=\"utf-8\"?>
<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">
  <Product Id=\"${product_code}\" UpgradeCode=\"${CPACK_QUORBEL_MSI_UPGRADE_CODE}\" Name=\"Quorbel\"
      Version=\"${version}\" Manufacturer=\"${vendor}\" Language=\"1031\" Codepage=\"1252\">
    <Package InstallScope=\"perMachine\" InstallerVersion=\"500\" Compressed=\"yes\" Languages=\"1031\"
        SummaryCodepage=\"1252\" Description=\"Quorbel ${version}: ${summary}\" Manufacturer=\"${vendor}\"/>
    <Media Id=\"1\" Cabinet=\"quorbel.cab\" EmbedCab=\"yes\"/>
    <MajorUpgrade DowngradeErrorMessage=\"Auf diesem Computer ist schon eine neuere Version von Quorbel installiert. \
Diese ältere Version kann nicht darüber installiert werden.\"/>
    <Icon Id=\"quorbel.ico\" SourceFile=\"quorbel.ico\"/>
    <Property Id=\"ARPPRODUCTICON\" Value=\"quorbel.ico\"/>
    <Property Id=\"ARPSIZE\" Value=\"${size_kib}\"/>
    <!-- One feature and nothing to choose: a Modify or Repair button would do nothing. -->
    <Property Id=\"ARPNOMODIFY\" Value=\"1\"/>
    <Property Id=\"ARPNOREPAIR\" Value=\"1\"/>
    <Directory Id=\"TARGETDIR\" Name=\"SourceDir\">
      <Directory Id=\"ProgramFiles64Folder\">
        <Directory Id=\"INSTALLDIR\" Name=\"Quorbel\">
${tree}        </Directory>
      </Directory>
      <Directory Id=\"ProgramMenuFolder\"/>
    </Directory>
    <Feature Id=\"Quorbel\" Level=\"1\">
${component_refs}
    </Feature>
  </Product>
</Wix>
")

# wixl writes the time it runs as the package's dates, and a random package
# code, and has no option for either: it runs at a stopped clock, the release's
# time (the caller's SOURCE_DATE_EPOCH, or midnight of the release day), and
# msibuild gives the package a code made of what it holds, as Windows asks: the
# same package, the same code; another, another.
include(${CMAKE_CURRENT_LIST_DIR}/release-time.cmake)
set(ENV{SOURCE_DATE_EPOCH} ${release_epoch})
string(TIMESTAMP stopped_clock "%Y-%m-%d %H:%M:%S" UTC)
# The files' own times go into the cabinet as they are, not moved by faketime.
set(at_release_time ${CMAKE_COMMAND} -E env TZ=UTC NO_FAKE_STAT=1 ${CPACK_QUORBEL_FAKETIME} -f "${stopped_clock}")
set(contents)
foreach(file ${name}.wxs quorbel.ico)
    file(SHA256 ${CPACK_TOPLEVEL_DIRECTORY}/${file} hash)
    string(APPEND contents " ${file} ${hash}")
endforeach()
foreach(file ${files})
    file(SHA256 ${stage}/${file} hash)
    string(APPEND contents " ${file} ${hash}")
endforeach()
string(UUID package_code NAMESPACE ${CPACK_QUORBEL_MSI_UPGRADE_CODE} NAME "package ${contents}" TYPE SHA1 UPPER)

set(msi ${CPACK_TOPLEVEL_DIRECTORY}/${name}.msi)
file(REMOVE ${msi})
execute_process(COMMAND ${at_release_time} ${CPACK_QUORBEL_WIXL} --arch x64 -o ${name}.msi ${name}.wxs
    WORKING_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0 OR NOT EXISTS ${msi})
    message(FATAL_ERROR "wixl could not make ${name}.msi:\n${output}")
endif()
# wixl says "unimplemented" of an attribute it ignores; none here may be.
if(output MATCHES "unimplemented")
    message(FATAL_ERROR "wixl ignored part of ${name}.wxs:\n${output}")
endif()
# msibuild sets the subject, author and template with the code; the subject and
# author stay as wixl wrote them. The template names the package's languages,
# and wixl writes English (1033) there whatever the package says; Windows
# Installer wants the ProductLanguage among them.
execute_process(COMMAND ${CPACK_QUORBEL_MSIINFO} suminfo ${msi} OUTPUT_VARIABLE summary COMMAND_ERROR_IS_FATAL ANY)
foreach(property Subject Author Template)
    if(NOT summary MATCHES "(^|\n)${property}: ([^\n]*)")
        message(FATAL_ERROR "msiinfo finds no ${property} in ${name}.msi:\n${summary}")
    endif()
    set(${property} "${CMAKE_MATCH_2}")
endforeach()
if(NOT Template MATCHES "^([^;]+);")
    message(FATAL_ERROR "the template of ${name}.msi, \"${Template}\", names no platform")
endif()
set(Template "${CMAKE_MATCH_1};1031")
execute_process(COMMAND ${at_release_time} ${CPACK_QUORBEL_MSIBUILD} ${msi}
        -s "${Subject}" "${Author}" "${Template}" "{${package_code}}"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "msibuild could not set the package code of ${name}.msi:\n${output}")
endif()
execute_process(COMMAND sh ${CPACK_QUORBEL_SIGN} ${msi} COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_EXTERNAL_BUILT_PACKAGES ${msi})
