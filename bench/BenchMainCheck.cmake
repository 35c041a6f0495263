# Runs a benchmark program (PROGRAM) with ARGS (separated by spaces) and checks that it
# exits with EXPECT and, when EXPECT is 1, names FAILED_RUN on stderr. With
# TEMP, the program's temporary folder is TEMP, and with MAKE_FOLDER that
# folder is made first (an obstacle where the program wants a file).
if(DEFINED TEMP)
  file(REMOVE_RECURSE ${TEMP})
  if(DEFINED MAKE_FOLDER)
    file(MAKE_DIRECTORY ${MAKE_FOLDER})
  endif()
  set(ENV{TMPDIR} ${TEMP})
endif()
separate_arguments(ARGS UNIX_COMMAND "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code STREQUAL EXPECT)
  message(FATAL_ERROR "exit code ${code}, expected ${EXPECT}\n${out}\n${err}")
endif()
if(EXPECT STREQUAL "1" AND NOT err MATCHES "FAILED ${FAILED_RUN}")
  message(FATAL_ERROR "the failed run ${FAILED_RUN} is not named\n${err}")
endif()
message(STATUS "exit code ${code} as expected")
