# The tracer benchmark compares with OpenCV, which only this benchmark links.
find_package(OpenCV QUIET COMPONENTS core imgproc)
if(OpenCV_FOUND)
  target_include_directories(bench_tracer SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
  target_link_libraries(bench_tracer PRIVATE opencv_core opencv_imgproc)
else()
  message(WARNING "OpenCV not found (scripts/install-deps installs libopencv-dev): bench_tracer is not built")
  set_target_properties(bench_tracer PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()
