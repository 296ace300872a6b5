# Windows: the version resource and manifest of the executables, the throw
# hook, and the test executables that run under wine (scripts/test-win.sh).
enable_language(RC)
set(LGX_MANIFEST_FILE ${CMAKE_SOURCE_DIR}/cmake/ledgrix.manifest)
configure_file(cmake/ledgrix.rc.in ${CMAKE_BINARY_DIR}/generated/ledgrix.rc @ONLY)
add_library(lgx_win_resources OBJECT ${CMAKE_BINARY_DIR}/generated/ledgrix.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/generated/ledgrix.rc PROPERTIES OBJECT_DEPENDS ${LGX_MANIFEST_FILE})

# Every throw passes the stack-recording hook (src/platform/win/throw_hook.cpp).
target_link_options(lgx_platform INTERFACE -Wl,--wrap=__cxa_throw)
target_link_libraries(Ledgrix PRIVATE lgx_win_resources)

# The tests that need no database; the database tests stay on Linux.
# (the instance lock, stale temporaries, paths and file tests check Linux behaviour
# (fork, flock, "/" paths, case-sensitive masks); the Windows side is in tests/platform/win/)
set(win_tests_platform tests/platform/codepage_test.cpp tests/platform/utf8_test.cpp
  tests/platform/replacing_file_test.cpp tests/platform/version_stamp_test.cpp tests/platform/run_facts_test.cpp
  tests/platform/win/*.cpp)
set(win_tests_infra tests/infra/*.cpp)
set(win_tests_expr tests/pattern/expr/aggregates_test.cpp tests/pattern/expr/convert_expr_test.cpp
  tests/pattern/expr/oper_id_test.cpp tests/pattern/expr/value_format_test.cpp
  tests/pattern/expr/expression_engine_test.cpp tests/pattern/expr/script_language_test.cpp)
set(win_tests_pattern tests/pattern/pattern_document_test.cpp tests/pattern/export_types_tables_test.cpp)
set(win_tests_dbf tests/writers/dbf/dbf_field_codec_test.cpp tests/writers/dbf/dbf_header_test.cpp tests/writers/dbf/win/*.cpp
  tests/writers/dbf/dbf_table_test.cpp)
set(win_tests_xls tests/writers/xls/sheet_rules_test.cpp
  tests/writers/xls/win/*.cpp)
set(win_tests_writers tests/writers/line_list_test.cpp)
set(win_tests_delivery tests/delivery/ftp_listing_test.cpp tests/delivery/progress_log_test.cpp
  tests/delivery/unsent_files_test.cpp tests/delivery/win/*.cpp)
set(win_tests_app tests/app/run_switches_test.cpp tests/app/run_params_test.cpp tests/app/input_period_test.cpp
  tests/app/terminal_progress_test.cpp tests/app/run_settings_test.cpp tests/app/entry_test.cpp)

add_custom_target(lgx_windows_tests)
foreach(m platform infra expr pattern dbf xls writers delivery app)
  set(srcs "")
  foreach(pattern ${win_tests_${m}})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${pattern})
    list(APPEND srcs ${found})
  endforeach()
  add_executable(wintest_${m} ${srcs})
  target_link_libraries(wintest_${m} PRIVATE lgx_${m} lgx_win_resources GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(wintest_${m} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(wintest_${m} PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/support/win_env.h)
  target_compile_definitions(wintest_${m} PRIVATE
    LGX_SOURCE_DIR="${CMAKE_SOURCE_DIR}" LGX_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set_target_properties(wintest_${m} PROPERTIES OUTPUT_NAME test_${m} RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(lgx_windows_tests wintest_${m})
endforeach()
# The platform tests read the version resource back through version.dll.
target_link_libraries(wintest_platform PRIVATE version)
