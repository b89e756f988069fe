# The conversion benchmark: a movie tree generator and the timed conversion.
add_executable(vorla_bench_tree ${CMAKE_CURRENT_SOURCE_DIR}/make_movie_tree.cpp)

add_executable(vorla_bench_conversion ${CMAKE_CURRENT_SOURCE_DIR}/conversion_bench.cpp)
vorla_link_program(vorla_bench_conversion vorla_platform_memory)
