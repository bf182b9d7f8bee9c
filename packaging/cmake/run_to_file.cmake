# Runs a program and keeps its output in a file, compressed for the manual pages:
#   cmake -DEXE=program -DARG=--man-page -DOUT=file [-DGZIP=ON] -P run_to_file.cmake
execute_process(COMMAND ${EXE} ${ARG} ${ARG2} OUTPUT_FILE ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} ${ARG} failed: ${rc}")
endif()
if(GZIP)
  # -n: no name or time in the header, so that the same text gives the same file.
  execute_process(COMMAND gzip -9nf ${OUT} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip ${OUT} failed: ${rc}")
  endif()
endif()
