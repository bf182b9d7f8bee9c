# Start-up to the login window on the demo database.
if(TARGET corvana_ui)
  add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/bench_startup.cpp)
  target_link_libraries(bench_startup PRIVATE corvana_ui)
  corvana_warnings(bench_startup)
endif()
