# Runs the writer of the compiled Hall-symbol readings and fails when its output differs from the
# file in the library (the file is then to be written again with the tool).
execute_process(COMMAND ${TOOL} OUTPUT_FILE ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "hall_operator_rows failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${EXPECTED} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${EXPECTED} is not the output of hall_operator_rows; write it again: "
                      "hall_operator_rows > library/spacegroups/hall_operator_rows.cpp")
endif()
