# Compile-fail checks: code that must be refused at compile time, each case a test of its own.
set(_cf ${CMAKE_CURRENT_LIST_DIR})
set(_lambda "a lambda that captures does not convert to rt::Fn")
set(_capture "a closure captures only storable values")
set(_body "the body given to rt::fn captures nothing")
foreach(_case_expect IN ITEMS
    "storable|" "this|${_lambda}" "reference_default|${_lambda}" "reference|${_lambda}"
    "pointer_by_value|${_lambda}" "value_capture|${_lambda}" "fn_pointer|${_capture}"
    "fn_std_string|${_capture}" "fn_lens_unwrapped|${_capture}" "fn_capturing_body|${_body}")
  string(REPLACE "|" ";" _pair "${_case_expect}")
  list(GET _pair 0 _case)
  list(LENGTH _pair _n)
  set(_expect "")
  if(_n GREATER 1)
    list(GET _pair 1 _expect)
  endif()
  add_test(NAME compile_fail.closure_captures.${_case}
           COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER} -DSOURCE=${_cf}/closure_captures.cpp
                   -DINCLUDE=${PROJECT_SOURCE_DIR}/runtime -DCASE=${_case} "-DEXPECT=${_expect}"
                   -P ${_cf}/check.cmake)
endforeach()
