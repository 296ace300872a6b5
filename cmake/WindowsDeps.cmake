# Libraries of the Windows build. Windows itself provides the FTP client
# (WinINet), the compound-document container (ole32) and the code pages; the
# portable libraries it lacks are compiled here from the Debian source packages
# scripts/build-win.sh unpacks into LGX_WIN_THIRD_PARTY. The Firebird client is
# loaded at run time (fbclient.dll), so only its headers are needed.
set(LGX_WIN_THIRD_PARTY "" CACHE PATH "Unpacked third-party sources (scripts/build-win.sh)")
if(NOT LGX_WIN_THIRD_PARTY OR NOT EXISTS ${LGX_WIN_THIRD_PARTY}/src)
  message(FATAL_ERROR "The Windows build needs LGX_WIN_THIRD_PARTY: run scripts/build-win.sh")
endif()
set(tp ${LGX_WIN_THIRD_PARTY})

# GoogleTest from Debian's googletest package.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# (its CMake project names the targets GTest::gtest, GTest::gtest_main, GTest::gmock)

add_library(lgx_pugixml STATIC ${tp}/src/pugixml/src/pugixml.cpp)
target_include_directories(lgx_pugixml PUBLIC ${tp}/src/pugixml/src)

add_library(lgx_sodium STATIC IMPORTED)
set_target_properties(lgx_sodium PROPERTIES IMPORTED_LOCATION ${tp}/prefix/lib/libsodium.a
  INTERFACE_INCLUDE_DIRECTORIES ${tp}/prefix/include INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC
  INTERFACE_LINK_LIBRARIES advapi32)

set(zsrc ${tp}/src/zlib)
add_library(lgx_zlib STATIC
  ${zsrc}/adler32.c ${zsrc}/compress.c ${zsrc}/crc32.c ${zsrc}/deflate.c ${zsrc}/gzclose.c
  ${zsrc}/gzlib.c ${zsrc}/gzread.c ${zsrc}/gzwrite.c ${zsrc}/infback.c ${zsrc}/inffast.c
  ${zsrc}/inflate.c ${zsrc}/inftrees.c ${zsrc}/trees.c ${zsrc}/uncompr.c ${zsrc}/zutil.c)
target_include_directories(lgx_zlib PUBLIC ${zsrc})
target_compile_options(lgx_zlib PRIVATE -w)

set(xsrc ${tp}/src/libxlsxwriter)
file(GLOB xlsx_srcs ${xsrc}/src/*.c)
add_library(lgx_xlsxwriter STATIC ${xlsx_srcs}
  ${xsrc}/third_party/minizip/ioapi.c ${xsrc}/third_party/minizip/zip.c
  ${xsrc}/third_party/minizip/iowin32.c ${xsrc}/third_party/tmpfileplus/tmpfileplus.c
  ${xsrc}/third_party/md5/md5.c)
target_include_directories(lgx_xlsxwriter PUBLIC ${xsrc}/include PRIVATE ${xsrc}/third_party)
target_compile_definitions(lgx_xlsxwriter PRIVATE NOCRYPT NOUNCRYPT)
target_compile_options(lgx_xlsxwriter PRIVATE -w)
target_link_libraries(lgx_xlsxwriter PUBLIC lgx_zlib)

# nlohmann/json: the single header of the upstream release the Debian source
# package carries.
add_library(lgx_json INTERFACE)
target_include_directories(lgx_json SYSTEM INTERFACE ${tp}/src/nlohmann-json3/single_include)

add_library(lgx_firebird_headers INTERFACE)
target_include_directories(lgx_firebird_headers SYSTEM INTERFACE ${tp}/firebird-include)

# What the modules link.
set(LGX_DL_LIBS "")
set(LGX_FBCLIENT lgx_firebird_headers)
set(LGX_PUGIXML lgx_pugixml)
set(LGX_GSF ole32 uuid)
set(LGX_CURL wininet)
set(LGX_XLSXWRITER lgx_xlsxwriter)
set(LGX_SODIUM lgx_sodium)
set(LGX_JSON lgx_json)
set(LGX_PLATFORM_LIBS shell32 ole32 advapi32 psapi user32 gdi32)
# Sources for one system only: the Linux ones are left out, the Windows ones
# live in win/ beside them.
set(LGX_EXCLUDE_platform codepage_table.cpp firebird_client.cpp stale_temporaries.cpp run_facts.cpp)
set(LGX_EXCLUDE_xls ole2_stream_file.cpp)
set(LGX_EXCLUDE_delivery ftp_transport_curl.cpp)
