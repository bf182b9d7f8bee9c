# `corvana prepare-kit` against a plain copy of the same rows (bench_prepare_kit.sh runs both).
add_executable(bench_prepare_kit ${CMAKE_CURRENT_LIST_DIR}/bench_prepare_kit.cpp)
target_link_libraries(bench_prepare_kit PRIVATE corvana_data corvana_db corvana_app ZLIB::ZLIB)
corvana_warnings(bench_prepare_kit)
