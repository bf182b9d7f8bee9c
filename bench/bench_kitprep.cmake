# The kit preparation copy benchmark (needs the ERP stand-in for its demo data).
if(TARGET corvana_erp)
  add_executable(bench_kitprep_copy ${CMAKE_CURRENT_LIST_DIR}/bench_kitprep_copy.cpp)
  target_link_libraries(bench_kitprep_copy PRIVATE corvana_kitprep corvana_erp)
  corvana_warnings(bench_kitprep_copy)
endif()
