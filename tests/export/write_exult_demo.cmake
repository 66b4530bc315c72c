# Writes the demo world in Exult's layout into GAME and its web map into OUT
# with TOOL, as a user would.
foreach(step "demo-world;${GAME};--layout;exult" "webmap;${GAME};-o;${OUT};--prerendered;--quiet")
  execute_process(COMMAND ${TOOL} ${step} RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "vantrel-tool ${step} ended with ${status}")
  endif()
endforeach()
