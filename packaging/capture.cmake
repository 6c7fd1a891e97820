# Runs PROGRAM [ARGUMENT] (through EMULATOR when cross-building) and writes its standard output to OUT.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGUMENT} OUTPUT_FILE ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "${PROGRAM} ${ARGUMENT}: exit status ${status}")
endif()
