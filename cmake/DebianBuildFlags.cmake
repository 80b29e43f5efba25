# Compiles and links with the flags a Debian package build gets from dpkg-buildflags (hardening +all).

# dpkg-buildflags is asked once, when the build folder is configured, from the source folder: its
# -ffile-prefix-map names the folder it runs in. The user's own DEB_*_APPEND / DEB_*_SET variables
# and /etc/dpkg/buildflags.conf are honoured, as in a package build.
find_program(TOLP_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)

# What the package's maintainer adds goes through dpkg-buildflags' own DEB_*_MAINT_APPEND, as a
# debian/rules would set it:
# - dpkg 1.22 added two hardening features to +all on amd64, "stackclash" (-fstack-clash-protection)
#   and "branch" (-fcf-protection). Debian 12's dpkg (1.21) does not know them, so there the same
#   two flags are appended; a dpkg that knows the features decides for itself.
# - _FORTIFY_SOURCE=3 (GCC 12, glibc 2.34) also checks the calls whose buffer size is only known
#   at run time; at Debian's level 2 the compiler finds no call in the game whose size it knows.
set(tolp_maint_cxxflags)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  # The hardening features this dpkg-buildflags knows, one "Feature: NAME" line each.
  execute_process(COMMAND ${TOLP_DPKG_BUILDFLAGS} --query-features hardening
    OUTPUT_VARIABLE tolp_hardening_features RESULT_VARIABLE tolp_query_status)
  if(NOT tolp_query_status EQUAL 0)
    set(tolp_hardening_features "")
  endif()
  if(NOT tolp_hardening_features MATCHES "Feature: stackclash\n")
    string(APPEND tolp_maint_cxxflags " -fstack-clash-protection")
  endif()
  if(NOT tolp_hardening_features MATCHES "Feature: branch\n")
    string(APPEND tolp_maint_cxxflags " -fcf-protection")
  endif()
endif()
set(tolp_maint_cppflags "-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3")

foreach(flag CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            "DEB_CXXFLAGS_MAINT_APPEND=${tolp_maint_cxxflags}"
            "DEB_CPPFLAGS_MAINT_APPEND=${tolp_maint_cppflags}"
            ${TOLP_DPKG_BUILDFLAGS} --get ${flag}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE tolp_${flag} OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${flag} failed (${status})")
  endif()
endforeach()

# Generated sources (moc, rcc, the version record) live in the build folder, which dpkg's
# -ffile-prefix-map does not cover: it is mapped too, so that nothing in the program (debug
# information, and so the build id) depends on where it was built. GCC applies the last map that
# matches, so this one also wins for a build folder inside the source folder.
string(APPEND tolp_CXXFLAGS " -ffile-prefix-map=${CMAKE_BINARY_DIR}=./build")

# As in Debian's own CMake builds, the preprocessor flags join the compiler flags. They come first,
# so that the build type's flags (-O3 for Release) still decide the optimisation level.
set(CMAKE_CXX_FLAGS "${tolp_CPPFLAGS} ${tolp_CXXFLAGS} ${CMAKE_CXX_FLAGS}")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS "${tolp_LDFLAGS} ${CMAKE_${kind}_LINKER_FLAGS}")
endforeach()
message(STATUS "Build flags from dpkg-buildflags: ${CMAKE_CXX_FLAGS}; linker: ${CMAKE_EXE_LINKER_FLAGS}")
