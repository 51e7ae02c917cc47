# Helpers that keep every folder's CMakeLists.txt to a line or two.
#
# project_library(NAME [FOLDER dir] [DEPS targets...])
#   A static library of every .cpp file directly in the folder (default: the current one).
# project_tests(NAME [FOLDER dir] [DEPS targets...])
#   One GoogleTest executable of every .cpp in the folder (default: ./tests), with the shared
#   test main (an offscreen QApplication), registered with CTest.

function(project_library name)
  cmake_parse_arguments(ARG "" "FOLDER" "DEPS;SOURCES" ${ARGN})
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_FOLDER}/*.cpp ${ARG_FOLDER}/*.h)
  add_library(${name} STATIC ${sources} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

function(project_tests name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(ARG "" "FOLDER" "DEPS" ${ARGN})
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_FOLDER}/*.cpp ${ARG_FOLDER}/*.h)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} fw_testmain GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE TEST_DATA_DIR="${ARG_FOLDER}/data"
                                             SHARED_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/testdata")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

# project_benchmark(NAME [GUI_MAIN] [SIMULATED_BASE] SOURCES... DEPS targets...)
#   GUI_MAIN: the benchmark has no main of its own; the shared one makes an offscreen
#   QApplication first.
#   SIMULATED_BASE: the benchmark drives the simulated base through the VottleHid plug-in
#   (bench/common): it links the simulator, builds after the plug-in and knows its folder as
#   PLUGIN_DIR; without the simulator or the plug-in it is not built.
function(project_benchmark name)
  if(NOT BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "GUI_MAIN;SIMULATED_BASE" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_SIMULATED_BASE AND NOT (TARGET vottlehid_sim AND TARGET VottleHid))
    return()
  endif()
  find_package(benchmark REQUIRED)
  if(ARG_GUI_MAIN)
    list(APPEND ARG_SOURCES ${PROJECT_SOURCE_DIR}/framework/testing/BenchGuiMain.cpp)
    list(APPEND ARG_DEPS Qt6::Widgets)
  endif()
  if(ARG_SIMULATED_BASE)
    list(APPEND ARG_DEPS vottlehid_sim)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  if(ARG_SIMULATED_BASE)
    # The run loads the VottleHid plug-in from its build folder (bench/common).
    add_dependencies(${name} VottleHid)
    target_compile_definitions(${name} PRIVATE PLUGIN_DIR="${FW_PLUGIN_OUTPUT_DIR}")
  endif()
endfunction()

# project_fuzzer(NAME SOURCES... DEPS targets... [SEEDS files-or-folders...])
#   With -DFUZZ=ON (the fuzz preset): a libFuzzer target, with fuzz/SanitizerDefaults.cpp
#   linked in. Otherwise, when tests are built:
#   NAME_replay, the same entry point run by a plain driver over the seeds and fixed-seed
#   mutations of them, registered with CTest, so every build runs each reader on hostile input.
function(project_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;SEEDS" ${ARGN})
  if(FUZZ)
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/SanitizerDefaults.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  elseif(BUILD_TESTING)
    add_executable(${name}_replay ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/framework/testing/FuzzReplayMain.cpp)
    target_link_libraries(${name}_replay PRIVATE ${ARG_DEPS})
    set(seeds)
    foreach(seed IN LISTS ARG_SEEDS)
      list(APPEND seeds ${PROJECT_SOURCE_DIR}/${seed})
    endforeach()
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${seeds}
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name}_replay PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS replay)
  endif()
endfunction()

# add_child_folders(): adds every sub-folder of the current folder that has a CMakeLists.txt,
# in name order.
function(add_child_folders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# project_install_stripped(TARGET DESTINATION dir)
#   Installs a program (RUNTIME) or a plug-in (LIBRARY) into <prefix>/dir without its debug
#   information, whatever the build type: the installed copy is stripped, and the debug
#   information is kept in <build>/debug/<file>.debug, linked from the copy
#   (cmake/StripInstalled.cmake).
function(project_install_stripped target)
  cmake_parse_arguments(ARG "" "DESTINATION" "" ${ARGN})
  install(TARGETS ${target} RUNTIME DESTINATION ${ARG_DESTINATION} LIBRARY DESTINATION ${ARG_DESTINATION})
  install(CODE "set(INSTALLED \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ARG_DESTINATION}/$<TARGET_FILE_NAME:${target}>\")
set(DEBUG_DIR \"${PROJECT_BINARY_DIR}/debug\")
set(OBJCOPY \"${CMAKE_OBJCOPY}\")
include(\"${PROJECT_SOURCE_DIR}/cmake/StripInstalled.cmake\")")
endfunction()
