# The tests' time limits are there to end a hang, never to judge speed (the
# benchmarks do that). Each limit a test names is what it needs on a quiet
# machine, with room to spare; QUORBEL_TEST_TIME_SCALE stretches them all for
# the machines that tests also run on: shared build daemons, a laptop under
# load, two cores shared with a compile. It reaches every test's environment,
# so that the waits inside the suites and scripts stretch by the same factor.
set(QUORBEL_TEST_TIME_SCALE 10 CACHE STRING "How many times longer than on a quiet machine each test may take")
if(DEFINED ENV{QUORBEL_TEST_TIME_SCALE})
    set(QUORBEL_TEST_TIME_SCALE $ENV{QUORBEL_TEST_TIME_SCALE} CACHE STRING
        "How many times longer than on a quiet machine each test may take" FORCE)
endif()
if(NOT QUORBEL_TEST_TIME_SCALE MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "QUORBEL_TEST_TIME_SCALE must be a whole number of 1 or more, not '${QUORBEL_TEST_TIME_SCALE}'")
endif()

# A test that names no limit may take five minutes on a quiet machine.
set(quorbel_test_default_seconds 300)

# A folder that adds tests calls quorbel_test_times() first; the limits are
# then applied at the end of the folder, after every test in it is added, so
# that none can be missed. A test that is slower by its nature (memcheck) names
# a limit that allows for it, and its own QUORBEL_TEST_TIME_SCALE for the waits
# inside it, which multiplies the machine's. QtTest's own limit per function (300 s) would otherwise end a
# slow suite before its test's limit: it is set to the test's.
function(quorbel_test_times)
    cmake_language(DEFER CALL _quorbel_scale_test_times)
    set_property(DIRECTORY PROPERTY QUORBEL_TEST_TIMES ON)
endfunction()

function(_quorbel_scale_test_times)
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test IN LISTS tests)
        get_test_property(${test} TIMEOUT seconds)
        if(NOT seconds)
            set(seconds ${quorbel_test_default_seconds})
        endif()
        get_test_property(${test} ENVIRONMENT environment)
        if(NOT environment)
            set(environment "")
        endif()
        set(scale ${QUORBEL_TEST_TIME_SCALE})
        foreach(entry IN LISTS environment)
            if(entry MATCHES "^QUORBEL_TEST_TIME_SCALE=([0-9]+)$")
                math(EXPR scale "${scale} * ${CMAKE_MATCH_1}")
            endif()
        endforeach()
        list(FILTER environment EXCLUDE REGEX "^(QUORBEL_TEST_TIME_SCALE|QTEST_FUNCTION_TIMEOUT)=")
        math(EXPR seconds "${seconds} * ${QUORBEL_TEST_TIME_SCALE}")
        math(EXPR milliseconds "${seconds} * 1000")
        list(APPEND environment QUORBEL_TEST_TIME_SCALE=${scale} QTEST_FUNCTION_TIMEOUT=${milliseconds})
        set_tests_properties(${test} PROPERTIES TIMEOUT ${seconds} ENVIRONMENT "${environment}")
    endforeach()
endfunction()

# Called at the end of the top folder: a folder whose tests would keep their
# bare limits stops the configuration.
function(quorbel_check_test_times)
    set(folders ${CMAKE_SOURCE_DIR})
    while(folders)
        list(POP_FRONT folders folder)
        get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
        list(APPEND folders ${subfolders})
        get_property(tests DIRECTORY ${folder} PROPERTY TESTS)
        get_property(scaled DIRECTORY ${folder} PROPERTY QUORBEL_TEST_TIMES)
        if(tests AND NOT scaled)
            file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${folder})
            message(FATAL_ERROR "${name}/CMakeLists.txt adds tests but does not call quorbel_test_times()")
        endif()
    endwhile()
endfunction()
