# Moves a program's debug information into PROGRAM.debug beside it and leaves the program
# stripped, with a debug link by which a debugger finds the file. A program that holds no
# debug information (already split, or built without it) is only stripped of its symbols, so
# that running this twice never replaces a good debug file with an empty one.
# Run as: cmake -DOBJCOPY=... -DREADELF=... -DPROGRAM=... -DSTAMP=... -P split_debug.cmake
foreach(var OBJCOPY READELF PROGRAM STAMP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "split_debug.cmake needs -D${var}=...")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}")
  endif()
endfunction()

# The stripped program keeps the time of the link, so that whatever the build made with the
# program (the image docview is built with) is not taken to be out of date.
macro(keep_time_and_replace)
  run(touch -r "${PROGRAM}" "${stripped}")
  file(RENAME "${stripped}" "${PROGRAM}")
endmacro()

execute_process(COMMAND "${READELF}" -S --wide "${PROGRAM}" OUTPUT_VARIABLE sections
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot read the sections of ${PROGRAM}")
endif()

get_filename_component(name "${PROGRAM}" NAME)
set(debug_file "${PROGRAM}.debug")
set(stripped "${PROGRAM}.stripped")
if(sections MATCHES "\\.debug_info")
  run("${OBJCOPY}" --only-keep-debug "${PROGRAM}" "${debug_file}")
  # The link is written from the program's own folder so that it names the file alone.
  get_filename_component(folder "${PROGRAM}" DIRECTORY)
  execute_process(COMMAND "${OBJCOPY}" --strip-all "--add-gnu-debuglink=${name}.debug"
                          "${name}" "${name}.stripped"
                  WORKING_DIRECTORY "${folder}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot strip ${PROGRAM}")
  endif()
  keep_time_and_replace()
elseif(sections MATCHES "\\.symtab")
  run("${OBJCOPY}" --strip-all "${PROGRAM}" "${stripped}")
  keep_time_and_replace()
endif()
file(TOUCH "${STAMP}")
