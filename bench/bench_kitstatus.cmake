# The kits' status board over many open trips against the floor of one count(*) per table it reads.
if(TARGET corvana_kitstatus AND TARGET corvana_erp)
  add_executable(bench_kitstatus ${CMAKE_CURRENT_LIST_DIR}/bench_kitstatus.cpp)
  target_link_libraries(bench_kitstatus PRIVATE corvana_kitstatus corvana_erp)
  corvana_warnings(bench_kitstatus)
endif()
