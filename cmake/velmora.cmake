# Shared build helpers: warnings, one static library per folder, CP932 text tables.

set(VELMORA_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND VELMORA_WARNINGS -Wshadow=local)
endif()
if(VELMORA_WERROR)
    list(APPEND VELMORA_WARNINGS -Werror)
endif()

function(velmora_warnings target)
    target_compile_options(${target} PRIVATE ${VELMORA_WARNINGS})
endfunction()

# velmora_library(NAME DIR [DEPS ...]): a static library of every .cpp below DIR.
# Folders listed in EXCLUDE (relative to DIR) are left out.
function(velmora_library name)
    cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(ex IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${ex}/")
    endforeach()
    if(NOT sources)
        set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
        file(WRITE ${stub} "// This layer has no code yet.\n")
        set(sources ${stub})
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    velmora_warnings(${name})
endfunction()

# velmora_texts(TARGET LIST): turns LIST, a UTF-8 file of `kName = text` lines, into the header
# <target>_texts.h of CP932 byte literals, so that texts compared with or shown from game data
# are the game's own bytes.
function(velmora_texts target list)
    get_filename_component(base ${list} NAME_WE)
    set(out_dir ${CMAKE_BINARY_DIR}/generated/${target})
    set(out ${out_dir}/${base}.h)
    add_custom_command(
        OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
        COMMAND velmora-texts ${CMAKE_CURRENT_SOURCE_DIR}/${list} ${out}
        DEPENDS velmora-texts ${CMAKE_CURRENT_SOURCE_DIR}/${list}
        COMMENT "CP932 texts ${list}")
    add_custom_target(${target}_${base} DEPENDS ${out})
    add_dependencies(${target} ${target}_${base})
    target_include_directories(${target} PUBLIC ${CMAKE_BINARY_DIR}/generated)
endfunction()

# velmora_test(NAME DIR DEPS...): one GoogleTest program of every .cpp in tests/DIR (recursive).
function(velmora_test name dir)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock velmora_test_support)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    velmora_warnings(${name})
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_TIMEOUT 60)
endfunction()
