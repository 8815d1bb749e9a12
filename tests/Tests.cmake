# Test support: fakes of the platform services, media and file fixtures, the test entry.
file(GLOB TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS tests/support/*.cpp tests/support/*.h)
add_library(testsupport STATIC ${TEST_SUPPORT_SOURCES})
target_link_libraries(testsupport PUBLIC player Qt6::Test)
target_include_directories(testsupport PUBLIC ${CMAKE_SOURCE_DIR}/tests/support)

set(TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen"
    "LC_ALL=C.UTF-8"
    "PLAYER_SOURCE_DIR=${CMAKE_SOURCE_DIR}")

# Every tests/<area>/test_<name>.cpp is one QtTest program and one CTest test named <area>.<name>.
file(GLOB_RECURSE TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*/test_*.cpp)
foreach(source ${TEST_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    get_filename_component(dir ${source} DIRECTORY)
    get_filename_component(area ${dir} NAME)
    set(target "${area}_${name}")
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE testsupport PkgConfig::MPV)
    add_test(NAME ${area}.${name} COMMAND ${target})
    set_tests_properties(${area}.${name} PROPERTIES
        ENVIRONMENT "${TEST_ENVIRONMENT}" LABELS ${area} TIMEOUT 600)
endforeach()

# Every tests/<area>/test_<name>.sh runs against the real program, with its path as argument.
file(GLOB_RECURSE SCRIPT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*/test_*.sh)
foreach(script ${SCRIPT_TESTS})
    get_filename_component(name ${script} NAME_WE)
    get_filename_component(dir ${script} DIRECTORY)
    get_filename_component(area ${dir} NAME)
    add_test(NAME ${area}.${name}
        COMMAND bash ${script} $<TARGET_FILE:brovex-player> ${CMAKE_BINARY_DIR}/artefacts)
    set_tests_properties(${area}.${name} PROPERTIES
        ENVIRONMENT "PLAYER_SOURCE_DIR=${CMAKE_SOURCE_DIR}" LABELS ${area} TIMEOUT 600)
    # The *_on_x scripts each start an X server and a window manager: one at a time keeps them apart.
    if(name MATCHES "_on_x$")
        set_tests_properties(${area}.${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
endforeach()
