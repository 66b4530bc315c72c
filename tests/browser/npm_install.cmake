# npm ci in DIR with NPM; writes DIR/npm-install.txt saying how it went, and
# never fails the build.
set(report ${DIR}/npm-install.txt)
if(NOT NPM)
  file(WRITE ${report} "npm is not installed (scripts/install-deps installs it)\n")
  return()
endif()
set(ENV{PUPPETEER_SKIP_DOWNLOAD} 1)
execute_process(
  COMMAND ${NPM} ci --ignore-scripts --no-audit --no-fund --loglevel=error
  WORKING_DIRECTORY ${DIR}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 300)
if(status EQUAL 0)
  file(WRITE ${report} "installed\n")
else()
  file(WRITE ${report} "npm ci failed (${status}): ${err}\n")
  message(WARNING "The browser tests will skip: npm ci failed: ${err}")
endif()
