# The benchmark's level is the tests' traced-looking outline (tests/platform/physics_shapes.h).
target_include_directories(bench_physics PRIVATE ${CMAKE_SOURCE_DIR}/tests)
