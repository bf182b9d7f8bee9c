# The rows per EXECUTE BLOCK of db::BatchWriter, through a server and through the embedded engine.
add_executable(bench_batch_writer ${CMAKE_CURRENT_LIST_DIR}/bench_batch_writer.cpp)
target_link_libraries(bench_batch_writer PRIVATE corvana_db corvana_app)
corvana_warnings(bench_batch_writer)
