# The import of a received file's sales documents against a floor of the same central inserts (needs the
# ERP stand-in for the scaled demo database).
if(TARGET corvana_erp)
  add_executable(bench_intake_documents ${CMAKE_CURRENT_LIST_DIR}/bench_intake_documents.cpp)
  target_link_libraries(bench_intake_documents PRIVATE corvana_intake corvana_maint corvana_erp)
  corvana_warnings(bench_intake_documents)
endif()
