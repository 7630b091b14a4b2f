# Small helpers shared by every CMakeLists of the tree.

macro(gt_add_subdirectory_if_present dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endmacro()

# Adds every direct sub-folder of the current folder that has a CMakeLists.txt, in name order.
function(gt_add_all_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# gt_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2)
# One GoogleTest executable registered with CTest; tests run with the asset tree and dummy audio.
function(gt_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE GT_ASSET_DIR="${GT_ASSET_DIR}")
  include(GoogleTest)
  # CTest names are GoogleTest's own: a parameterised case goes by the name its suite gives it.
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;GT_ASSET_DIR=${GT_ASSET_DIR}")
  # For the check that every parameterised case is named readably (tests/CMakeLists.txt).
  set_property(GLOBAL APPEND PROPERTY GT_GTEST_PROGRAMS "$<TARGET_FILE:${name}>")
endfunction()

# gt_add_test_folders(PREFIX LIBS ...): one GoogleTest executable per direct sub-folder holding *.cpp files
# (named PREFIX_<folder>_tests), unless the folder brings its own CMakeLists.txt.
function(gt_add_test_folders prefix)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${child})
    if(NOT IS_DIRECTORY ${dir})
      continue()
    endif()
    if(EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${child})
      continue()
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(sources)
      gt_add_test(${prefix}_${child}_tests SOURCES ${sources} LIBS ${T_LIBS})
    endif()
  endforeach()
endfunction()
