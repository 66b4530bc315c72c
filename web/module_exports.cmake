# The module's exports, read from web/exports.txt (the one list of them) and
# held against the entry points of web/*_entry.cpp: every EMSCRIPTEN_KEEPALIVE
# function listed with its number of arguments, nothing listed that is not
# one. Included by web/CMakeLists.txt, which exports what the list holds; run
# by itself it only checks, as a test:
#   cmake -DWEB_DIR=web -P module_exports.cmake
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST)

# Reads the list into ${prefix}_NAMES and, for each name, ${prefix}_<name>
# (what it answers, then its arguments).
function(vantrel_read_exports file prefix)
  file(STRINGS ${file} lines)
  set(names)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" words "${line}")
    list(POP_FRONT words name)
    list(APPEND names ${name})
    set(${prefix}_${name} ${words} PARENT_SCOPE)
  endforeach()
  set(${prefix}_NAMES ${names} PARENT_SCOPE)
endfunction()

# Sets ${out} to what is wrong between the list and the sources, "" when nothing.
function(vantrel_check_exports file sources out)
  vantrel_read_exports(${file} listed)
  set(problems "")
  set(seen)
  foreach(source IN LISTS sources)
    file(READ ${source} text)
    string(REGEX MATCHALL "EMSCRIPTEN_KEEPALIVE[^(]*\\([^)]*\\)" entries "${text}")
    foreach(entry IN LISTS entries)
      string(REGEX REPLACE "^EMSCRIPTEN_KEEPALIVE[^(]*[^A-Za-z0-9_]([A-Za-z0-9_]+)\\(.*" "\\1"
             name "${entry}")
      string(REGEX REPLACE "^[^(]*\\(([^)]*)\\)$" "\\1" parameters "${entry}")
      string(STRIP "${parameters}" parameters)
      set(count 0)
      if(NOT parameters STREQUAL "" AND NOT parameters STREQUAL "void")
        string(REGEX REPLACE "[^,]" "" commas "${parameters}")
        string(LENGTH "${commas}" count)
        math(EXPR count "${count} + 1")
      endif()
      list(APPEND seen ${name})
      if(NOT name IN_LIST listed_NAMES)
        string(APPEND problems "${name} (${source}) is missing from ${file}\n")
        continue()
      endif()
      set(words ${listed_${name}})
      list(LENGTH words listed_count)
      math(EXPR listed_count "${listed_count} - 1")
      if(NOT listed_count EQUAL count)
        string(APPEND problems
               "${name} takes ${count} arguments, ${file} lists ${listed_count}\n")
      endif()
    endforeach()
  endforeach()
  foreach(name IN LISTS listed_NAMES)
    if(NOT name IN_LIST seen AND NOT name MATCHES "^(malloc|free)$")
      string(APPEND problems "${file} lists ${name}, which no entry point is\n")
    endif()
  endforeach()
  set(${out} "${problems}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  file(GLOB sources ${WEB_DIR}/*_entry.cpp)
  vantrel_check_exports(${WEB_DIR}/exports.txt "${sources}" problems)
  if(problems)
    message(FATAL_ERROR "${problems}")
  endif()
endif()
