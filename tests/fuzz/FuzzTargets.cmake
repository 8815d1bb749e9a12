# The fuzz targets. `make fuzz` configures the whole project with clang and libFuzzer's
# instrumentation and includes this file right after the project's project() call (through
# CMAKE_PROJECT_INCLUDE), so the fuzz targets link the very libraries the program is made of; those
# are defined further down in the same configuration.
add_executable(fuzz_profile_file ${CMAKE_CURRENT_LIST_DIR}/fuzz_profile_file.cpp)
target_link_libraries(fuzz_profile_file PRIVATE platform_files)

add_executable(fuzz_playlist_reader ${CMAKE_CURRENT_LIST_DIR}/fuzz_playlist_reader.cpp)
target_link_libraries(fuzz_playlist_reader PRIVATE testsupport)

add_executable(fuzz_midi_file ${CMAKE_CURRENT_LIST_DIR}/fuzz_midi_file.cpp)
target_link_libraries(fuzz_midi_file PRIVATE platform_engine)

foreach(target fuzz_profile_file fuzz_playlist_reader fuzz_midi_file)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
endforeach()
