# The one place that names the version and the day it was released. The
# program, the manual page, the metainfo, the package's changelog, the Windows
# version resource and the packages' file names all take them from here.
# A build for trying an upgrade sets another when it configures:
#   cmake -B build -DQUORBEL_VERSION=1.0.1 -DQUORBEL_RELEASE_DATE=2027-01-20
# Scripts read them without configuring, as shell assignments:
#   eval "$(cmake -P cmake/Version.cmake)"
set(QUORBEL_VERSION 1.0 CACHE STRING "The version of the program and its package")
set(QUORBEL_RELEASE_DATE 2026-12-16 CACHE STRING "The day QUORBEL_VERSION was released, as YYYY-MM-DD")

# Debian, CMake and Windows all read these numbers. A leading zero would give
# two names to one version for dpkg (1.01 and 1.1), and an octal number to
# Windows' resource compiler. The MSI is the narrowest of them: Windows
# Installer reads two or three numbers and ignores a fourth, so that two packages
# differing only there would not replace each other, and keeps the first two
# in 8 bits and the third in 16.
set(quorbel_number "(0|[1-9][0-9]*)")
if(NOT QUORBEL_VERSION MATCHES "^${quorbel_number}(\\.${quorbel_number})*$")
    message(FATAL_ERROR "QUORBEL_VERSION \"${QUORBEL_VERSION}\" is not numbers joined by dots, without leading zeros")
endif()
string(REPLACE "." ";" quorbel_version_numbers "${QUORBEL_VERSION}")
list(LENGTH quorbel_version_numbers quorbel_count)
if(quorbel_count LESS 2)
    message(FATAL_ERROR "QUORBEL_VERSION ${QUORBEL_VERSION} is one number; the MSI takes two or three")
elseif(quorbel_count GREATER 3)
    message(FATAL_ERROR "QUORBEL_VERSION ${QUORBEL_VERSION} has ${quorbel_count} numbers; the MSI takes at most three, "
        "as Windows Installer ignores a fourth")
endif()
set(quorbel_limits 255 255 65535)
set(quorbel_names major minor build)
math(EXPR quorbel_last "${quorbel_count} - 1")
foreach(index RANGE ${quorbel_last})
    list(GET quorbel_version_numbers ${index} number)
    list(GET quorbel_limits ${index} limit)
    list(GET quorbel_names ${index} name)
    # Compared as text first: a number too long for CMake's integers is too big too.
    string(LENGTH "${number}" digits)
    if(digits GREATER 5 OR number GREATER limit)
        message(FATAL_ERROR "QUORBEL_VERSION ${QUORBEL_VERSION}: Windows Installer takes no ${name} number above ${limit}")
    endif()
endforeach()

if(NOT QUORBEL_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "QUORBEL_RELEASE_DATE \"${QUORBEL_RELEASE_DATE}\" is not a date written YYYY-MM-DD")
endif()
# Leading zeros would make math() read octal.
math(EXPR QUORBEL_RELEASE_YEAR "1${CMAKE_MATCH_1} - 10000")
math(EXPR QUORBEL_RELEASE_MONTH "1${CMAKE_MATCH_2} - 100")
math(EXPR QUORBEL_RELEASE_DAY "1${CMAKE_MATCH_3} - 100")
set(quorbel_month_days 31 28 31 30 31 30 31 31 30 31 30 31)
if(QUORBEL_RELEASE_YEAR LESS 1970)
    message(FATAL_ERROR "QUORBEL_RELEASE_DATE ${QUORBEL_RELEASE_DATE} lies before 1970")
endif()
if(QUORBEL_RELEASE_MONTH LESS 1 OR QUORBEL_RELEASE_MONTH GREATER 12)
    message(FATAL_ERROR "QUORBEL_RELEASE_DATE ${QUORBEL_RELEASE_DATE}: there is no month ${QUORBEL_RELEASE_MONTH}")
endif()
math(EXPR quorbel_month_index "${QUORBEL_RELEASE_MONTH} - 1")
list(GET quorbel_month_days ${quorbel_month_index} quorbel_days_in_month)
math(EXPR quorbel_by4 "${QUORBEL_RELEASE_YEAR} % 4")
math(EXPR quorbel_by100 "${QUORBEL_RELEASE_YEAR} % 100")
math(EXPR quorbel_by400 "${QUORBEL_RELEASE_YEAR} % 400")
if(QUORBEL_RELEASE_MONTH EQUAL 2 AND quorbel_by4 EQUAL 0 AND (NOT quorbel_by100 EQUAL 0 OR quorbel_by400 EQUAL 0))
    set(quorbel_days_in_month 29)
endif()
if(QUORBEL_RELEASE_DAY LESS 1 OR QUORBEL_RELEASE_DAY GREATER quorbel_days_in_month)
    message(FATAL_ERROR "QUORBEL_RELEASE_DATE ${QUORBEL_RELEASE_DATE}: that month has no such day")
endif()

# Midnight UTC of that day in seconds since 1970, the SOURCE_DATE_EPOCH of a
# release: days counted from 1 March of year 0, so that the leap day comes last.
set(quorbel_year ${QUORBEL_RELEASE_YEAR})
if(QUORBEL_RELEASE_MONTH LESS_EQUAL 2)
    math(EXPR quorbel_year "${quorbel_year} - 1")
endif()
math(EXPR quorbel_day_of_year "(153 * ((${QUORBEL_RELEASE_MONTH} + 9) % 12) + 2) / 5 + ${QUORBEL_RELEASE_DAY} - 1")
math(EXPR quorbel_days
    "${quorbel_year} * 365 + ${quorbel_year} / 4 - ${quorbel_year} / 100 + ${quorbel_year} / 400 + ${quorbel_day_of_year} - 719468")
math(EXPR QUORBEL_RELEASE_EPOCH "${quorbel_days} * 86400")
# The same day as a Debian changelog and mail write it (1 January 1970 was a Thursday).
set(quorbel_weekdays Thu Fri Sat Sun Mon Tue Wed)
set(quorbel_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
math(EXPR quorbel_weekday_index "${quorbel_days} % 7")
list(GET quorbel_weekdays ${quorbel_weekday_index} quorbel_weekday)
list(GET quorbel_months ${quorbel_month_index} quorbel_month)
string(REGEX REPLACE "^0([0-9][0-9])$" "\\1" quorbel_day "0${QUORBEL_RELEASE_DAY}")
set(QUORBEL_RELEASE_DATE_RFC2822
    "${quorbel_weekday}, ${quorbel_day} ${quorbel_month} ${QUORBEL_RELEASE_YEAR} 00:00:00 +0000")

set(QUORBEL_VERSION_SHELL "QUORBEL_VERSION=${QUORBEL_VERSION}
QUORBEL_RELEASE_DATE=${QUORBEL_RELEASE_DATE}
QUORBEL_RELEASE_EPOCH=${QUORBEL_RELEASE_EPOCH}
QUORBEL_RELEASE_DATE_RFC2822='${QUORBEL_RELEASE_DATE_RFC2822}'
")
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    # message() writes to standard error; this goes to standard output.
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo_append "${QUORBEL_VERSION_SHELL}")
endif()
