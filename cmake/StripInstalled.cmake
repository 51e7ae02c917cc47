# Run at install time for each program and plug-in that was just installed (see
# project_install_stripped in Project.cmake): the debug information goes into a file of its own
# in the build tree ("debug/<name>.debug"), the installed copy is stripped and keeps a link to
# that file, so a debugger that is shown the folder still finds it.
#
# Expects: INSTALLED (the installed file), DEBUG_DIR (where the debug file goes), OBJCOPY.
if(NOT EXISTS "${INSTALLED}")
  message(FATAL_ERROR "Not installed: ${INSTALLED}")
endif()
if(NOT OBJCOPY)
  message(WARNING "No objcopy: ${INSTALLED} is installed with its debug information")
  return()
endif()
get_filename_component(name "${INSTALLED}" NAME)
file(MAKE_DIRECTORY "${DEBUG_DIR}")
set(debug_file "${DEBUG_DIR}/${name}.debug")
execute_process(COMMAND "${OBJCOPY}" --only-keep-debug "${INSTALLED}" "${debug_file}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Could not split the debug information off ${INSTALLED}")
endif()
execute_process(COMMAND "${OBJCOPY}" --strip-debug --strip-unneeded "--add-gnu-debuglink=${debug_file}" "${INSTALLED}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Could not strip ${INSTALLED}")
endif()
message(STATUS "Stripped: ${INSTALLED} (debug information: ${debug_file})")
