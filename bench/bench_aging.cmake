# The aging benchmark's history and board parts (bench_aging.sh runs the programs around them).
if(TARGET corvana_kitstatus AND TARGET corvana_erp)
  add_executable(bench_aging ${CMAKE_CURRENT_LIST_DIR}/bench_aging.cpp)
  target_link_libraries(bench_aging PRIVATE corvana_kitstatus corvana_app corvana_erp)
  corvana_warnings(bench_aging)
endif()
