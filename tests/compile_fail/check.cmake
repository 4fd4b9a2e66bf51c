# Builds one case of a compile-fail source and checks the outcome:
#   cmake -DCXX=... -DSOURCE=... -DINCLUDE=... -DCASE=... -DEXPECT=<text or empty> -P check.cmake
# With EXPECT empty the case must compile; otherwise it must fail and its messages contain EXPECT.
execute_process(
  COMMAND ${CXX} -std=c++20 -fsyntax-only -I${INCLUDE} -DCASE_${CASE}=1 ${SOURCE}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(EXPECT STREQUAL "")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "case ${CASE} should compile:\n${err}")
  endif()
else()
  if(result EQUAL 0)
    message(FATAL_ERROR "case ${CASE} compiled but should be refused")
  endif()
  string(FIND "${err}" "${EXPECT}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "case ${CASE} failed without the message \"${EXPECT}\":\n${err}")
  endif()
endif()
