# Test support: fakes of the platform services, media and file fixtures, the test entry.
file(GLOB TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS tests/support/*.cpp tests/support/*.h)
add_library(testsupport STATIC ${TEST_SUPPORT_SOURCES})
target_link_libraries(testsupport PUBLIC player Qt6::Test)
target_include_directories(testsupport PUBLIC ${CMAKE_SOURCE_DIR}/tests/support)

set(TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen"
    "LC_ALL=C.UTF-8"
    "PLAYER_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    "PLAYER_BINARY_DIR=${CMAKE_BINARY_DIR}")

# The tests' folders mirror the product's: tests/<area>/test_<name>.cpp tests the code of <area>/
# (tests/platform/engine/ that of platform/engine/). Each is one QtTest program, <area>_test_<name>,
# and one CTest test, <area>.test_<name>, with "/" in the area written as "_" and "." there.
function(test_area_of file result)
    get_filename_component(dir ${file} DIRECTORY)
    file(RELATIVE_PATH area ${CMAKE_SOURCE_DIR}/tests ${dir})
    string(REPLACE "/" "." area ${area})
    set(${result} ${area} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*/test_*.cpp)
foreach(source ${TEST_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    test_area_of(${source} area)
    string(REPLACE "." "_" target "${area}_${name}")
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
    # The package is made of a hardened build, as `make deb` makes it; a sanitizer build has no
    # package to check.
    if(name STREQUAL "test_package" AND NOT BROVEX_HARDENING)
        continue()
    endif()
    test_area_of(${script} area)
    add_test(NAME ${area}.${name}
        COMMAND bash ${script} $<TARGET_FILE:brovex-player> ${CMAKE_BINARY_DIR}/artefacts)
    set_tests_properties(${area}.${name} PROPERTIES
        ENVIRONMENT "PLAYER_SOURCE_DIR=${CMAKE_SOURCE_DIR}" LABELS ${area} TIMEOUT 600)
    # The *_on_x scripts each start an X server and a window manager: one at a time keeps them apart.
    if(name MATCHES "_on_x$")
        set_tests_properties(${area}.${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
endforeach()

# The fuzz targets' saved inputs (tests/fuzz/<target>/: seeds and regression cases), each replayed
# once through its target's entry point, without libFuzzer; `make fuzz` runs the targets for real.
# libFuzzer's input splitter is one header among clang's own, whose stddef.h and the like the
# compiler must not see: it is copied to a folder of its own.
file(GLOB FUZZER_HEADER_DIRS /usr/lib/llvm-*/lib/clang/*/include)
find_file(FUZZED_DATA_PROVIDER fuzzer/FuzzedDataProvider.h PATHS ${FUZZER_HEADER_DIRS} REQUIRED NO_DEFAULT_PATH)
set(FUZZED_DATA_PROVIDER_DIR ${CMAKE_BINARY_DIR}/fuzzer-include)
configure_file(${FUZZED_DATA_PROVIDER} ${FUZZED_DATA_PROVIDER_DIR}/fuzzer/FuzzedDataProvider.h COPYONLY)
foreach(target profile_file playlist_reader midi_file)
    add_executable(fuzz_replay_${target}
        ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_${target}.cpp ${CMAKE_SOURCE_DIR}/tests/fuzz/ReplaySavedInputs.cpp)
    target_include_directories(fuzz_replay_${target} PRIVATE ${FUZZED_DATA_PROVIDER_DIR})
    target_link_libraries(fuzz_replay_${target} PRIVATE testsupport)
    add_test(NAME fuzz.replay_${target}
        COMMAND fuzz_replay_${target} ${CMAKE_SOURCE_DIR}/tests/fuzz/${target})
    set_tests_properties(fuzz.replay_${target} PROPERTIES
        ENVIRONMENT "${TEST_ENVIRONMENT}" LABELS fuzz TIMEOUT 600)
endforeach()

# The soak and the kill test draw a new seed on every run and print it, so that a failure can be
# replayed; each also runs with one fixed seed, the same events on every machine. (The soak's seed
# is that of a run that once failed under the sanitizers.)
add_test(NAME reliability.test_soak_fixed_seed COMMAND reliability_test_soak)
set_tests_properties(reliability.test_soak_fixed_seed PROPERTIES
    ENVIRONMENT "${TEST_ENVIRONMENT};SOAK_SEED=16545853248327154688" LABELS reliability TIMEOUT 600)
add_test(NAME reliability.test_kill_while_saving_fixed_seed
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/reliability/test_kill_while_saving.sh
            $<TARGET_FILE:brovex-player> ${CMAKE_BINARY_DIR}/artefacts/fixed-seed)
set_tests_properties(reliability.test_kill_while_saving_fixed_seed PROPERTIES
    ENVIRONMENT "PLAYER_SOURCE_DIR=${CMAKE_SOURCE_DIR};KILL_SEED=1215" LABELS reliability TIMEOUT 600)

# A session manager of the X session protocol, for the end-to-end test of what a desktop session
# asks of the program: save at a checkpoint, save and end at logout.
pkg_check_modules(XSMP REQUIRED IMPORTED_TARGET sm ice)
add_executable(xsmp_session_manager ${CMAKE_SOURCE_DIR}/tests/settings/xsmp_session_manager.cpp)
target_link_libraries(xsmp_session_manager PRIVATE PkgConfig::XSMP)
