# The conversion benchmark: a movie tree generator and the timed conversion.
add_executable(vorla_bench_tree ${CMAKE_CURRENT_SOURCE_DIR}/make_movie_tree.cpp)

add_executable(vorla_bench_conversion ${CMAKE_CURRENT_SOURCE_DIR}/conversion_bench.cpp)
target_link_libraries(vorla_bench_conversion PRIVATE vorla_core vorla_platform_memory
                      vorla_platform_files)
