# Writes the web map of GAME into OUT with TOOL, as a user would.
execute_process(COMMAND ${TOOL} webmap ${GAME} -o ${OUT} --quiet RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vantrel-tool webmap ${GAME} -o ${OUT} ended with ${status}")
endif()
