# Writes the web map of GAME into OUT with TOOL, as a user would, with the
# command's further words in ARGS (separated by ';').
execute_process(COMMAND ${TOOL} webmap ${GAME} -o ${OUT} --quiet ${ARGS} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vantrel-tool webmap ${GAME} -o ${OUT} ${ARGS} ended with ${status}")
endif()
