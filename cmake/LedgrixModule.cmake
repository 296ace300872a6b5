# lgx_module(name dir DEPS libs... [EXCLUDE files...] [SUBDIRS folders...])
# Builds lgx_<name> from the .cpp files directly in <dir> and in each of its
# SUBDIRS, and test_<name> from the .cpp files directly in tests/<dir minus src/>
# and in the same SUBDIRS there, registered with CTest. A sub-folder that is
# part of one library (not a library of its own) shows a shape inside a module,
# for example the customer members beside their skeleton, which they and the
# registry both need.
function(lgx_module name dir)
  cmake_parse_arguments(M "" "" "DEPS;EXCLUDE;SUBDIRS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  foreach(sub ${M_SUBDIRS})
    file(GLOB sub_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/${sub}/*.cpp)
    list(APPEND srcs ${sub_srcs})
  endforeach()
  if(WIN32)
    # Windows: the folder's win/ sources replace the Linux-only files.
    file(GLOB win_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/win/*.cpp)
    list(APPEND srcs ${win_srcs})
    list(APPEND M_EXCLUDE ${LGX_EXCLUDE_${name}})
  endif()
  foreach(ex ${M_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_SOURCE_DIR}/${dir}/${ex})
  endforeach()
  if(srcs)
    add_library(lgx_${name} STATIC ${srcs})
    target_link_libraries(lgx_${name} PUBLIC ${M_DEPS})
  else()
    add_library(lgx_${name} INTERFACE)
    target_link_libraries(lgx_${name} INTERFACE ${M_DEPS})
  endif()
  target_include_directories(lgx_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
  if(srcs)
    target_include_directories(lgx_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  endif()

  string(REGEX REPLACE "^src/" "" tdir ${dir})
  file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${tdir}/*.cpp)
  foreach(sub ${M_SUBDIRS})
    file(GLOB sub_tsrcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${tdir}/${sub}/*.cpp)
    list(APPEND tsrcs ${sub_tsrcs})
  endforeach()
  # Windows picks its tests in cmake/WindowsTargets.cmake.
  if(tsrcs AND NOT WIN32)
    add_executable(test_${name} ${tsrcs})
    target_link_libraries(test_${name} PRIVATE lgx_${name} GTest::gtest GTest::gtest_main GTest::gmock)
    target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(test_${name} PRIVATE
      LGX_SOURCE_DIR="${CMAKE_SOURCE_DIR}" LGX_BINARY_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "LGX_SOURCE_DIR=${CMAKE_SOURCE_DIR};LGX_BINARY_DIR=${CMAKE_BINARY_DIR}")
  endif()
endfunction()
