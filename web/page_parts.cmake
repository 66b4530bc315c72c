# The page's parts, read from web/parts.txt (the one list of its scripts),
# and held against the scripts: each defines the global it is listed with
# (window.NAME = ...) and uses no other part's global than those it may call,
# listed before it. Included by export/CMakeLists.txt, which writes the
# page's script elements from the list; run by itself it only checks, as a
# test:
#   cmake -DWEB_DIR=web -P page_parts.cmake
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST)

# Reads the list into ${prefix}_SCRIPTS and, for each script,
# ${prefix}_<script>_DEFINES and ${prefix}_<script>_CALLS.
function(vantrel_read_parts file prefix)
  file(STRINGS ${file} lines)
  set(scripts)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" words "${line}")
    list(POP_FRONT words script defines)
    list(APPEND scripts ${script})
    set(${prefix}_${script}_DEFINES ${defines} PARENT_SCOPE)
    set(${prefix}_${script}_CALLS ${words} PARENT_SCOPE)
  endforeach()
  set(${prefix}_SCRIPTS ${scripts} PARENT_SCOPE)
endfunction()

# Sets ${out} to what is wrong between the list and the scripts in dir, ""
# when nothing.
function(vantrel_check_parts file dir out)
  vantrel_read_parts(${file} part)
  set(problems "")
  set(defined)  # the globals of the parts before this one
  foreach(script IN LISTS part_SCRIPTS)
    set(own ${part_${script}_DEFINES})
    file(READ ${dir}/${script} text)
    # Comments and quoted words (the module's entry points are named in
    # strings) are no calls.
    string(REGEX REPLACE "//[^\n]*" "" text "${text}")
    string(REGEX REPLACE "'([^'\\\\\n]|\\\\.)*'" "''" text "${text}")
    if(NOT own STREQUAL "-" AND NOT text MATCHES "window\\.${own} =")
      string(APPEND problems "${script} does not define window.${own}\n")
    endif()
    string(REGEX MATCHALL "(^|[^A-Za-z0-9_$])Vantrel[A-Z][A-Za-z0-9]*" uses "${text}")
    set(used)
    foreach(use IN LISTS uses)
      string(REGEX REPLACE "^.*(Vantrel[A-Za-z0-9]*)$" "\\1" use "${use}")
      if(NOT use STREQUAL own AND NOT use IN_LIST used)
        list(APPEND used ${use})
      endif()
    endforeach()
    foreach(use IN LISTS used)
      if(NOT use IN_LIST part_${script}_CALLS)
        string(APPEND problems "${script} uses ${use}, which ${file} does not let it call\n")
      elseif(NOT use IN_LIST defined)
        string(APPEND problems "${script} calls ${use}, which no part before it defines\n")
      endif()
    endforeach()
    foreach(call IN LISTS part_${script}_CALLS)
      if(NOT call IN_LIST defined)
        string(APPEND problems "${script} may call ${call}, which no part before it defines\n")
      endif()
    endforeach()
    list(APPEND defined ${own})
  endforeach()
  set(${out} "${problems}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  vantrel_check_parts(${WEB_DIR}/parts.txt ${WEB_DIR} problems)
  if(problems)
    message(FATAL_ERROR "${problems}")
  endif()
endif()
