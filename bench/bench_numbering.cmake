# The numbering consistency check over a large block table: one pass against two queries per block.
add_executable(bench_numbering ${CMAKE_CURRENT_LIST_DIR}/bench_numbering.cpp)
target_link_libraries(bench_numbering PRIVATE corvana_numbering)
corvana_warnings(bench_numbering)
