# The rows per EXECUTE BLOCK of db::BatchWriter, through a server and through the embedded engine.
add_executable(bench_batch_writer ${CMAKE_CURRENT_LIST_DIR}/bench_batch_writer.cpp)
target_link_libraries(bench_batch_writer PRIVATE corvana_db corvana_app)
corvana_warnings(bench_batch_writer)

# A relay that delays each direction, for the figures over a network's round trips.
add_executable(bench_delay_proxy ${CMAKE_CURRENT_LIST_DIR}/bench_delay_proxy.cpp)
find_package(Threads REQUIRED)
target_link_libraries(bench_delay_proxy PRIVATE Threads::Threads)
corvana_warnings(bench_delay_proxy)
