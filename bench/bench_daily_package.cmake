# The daily package against a plain copy of the same rows (bench_daily_package.sh runs both).
if(TARGET corvana_intake)
  add_executable(bench_daily_package ${CMAKE_CURRENT_LIST_DIR}/bench_daily_package.cpp)
  target_link_libraries(bench_daily_package PRIVATE corvana_intake corvana_db corvana_app ZLIB::ZLIB)
  corvana_warnings(bench_daily_package)
endif()
