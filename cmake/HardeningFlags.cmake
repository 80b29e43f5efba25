# Compiles and links with the hardening flags of a Debian package build (hardening=+all): from dpkg-buildflags where it is installed, else the same flags set directly.

# What the package's maintainer adds to dpkg-buildflags' own choice, as a debian/rules would:
# - dpkg 1.22 added two hardening features to +all on amd64, "stackclash" (-fstack-clash-protection)
#   and "branch" (-fcf-protection). Debian 12's dpkg (1.21) does not know them, so there the same
#   two flags are appended; a dpkg that knows the features decides for itself.
# - _FORTIFY_SOURCE=3 (GCC 12, glibc 2.34) also checks the calls whose buffer size is only known
#   at run time; at Debian's level 2 the compiler finds no call in the game whose size it knows.
set(tolp_x86 OFF)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(tolp_x86 ON)
endif()
set(tolp_maint_cppflags "-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3")

# Generated sources (moc, rcc, the version record) live in the build folder, which dpkg's
# -ffile-prefix-map does not cover: it is mapped too, so that nothing in the program (debug
# information, and so the build id) depends on where it was built. GCC applies the last map that
# matches, so this one also wins for a build folder inside the source folder.
set(tolp_build_prefix_map "-ffile-prefix-map=${CMAKE_BINARY_DIR}=./build")

# Looked for on PATH alone, like any command: hidden from PATH, it counts as missing.
find_program(TOLP_DPKG_BUILDFLAGS NAMES dpkg-buildflags PATHS ENV PATH NO_DEFAULT_PATH)
if(TOLP_DPKG_BUILDFLAGS)
  # Asked once, when the build folder is configured, from the source folder: its -ffile-prefix-map
  # names the folder it runs in. The user's own DEB_*_APPEND / DEB_*_SET variables and
  # /etc/dpkg/buildflags.conf are honoured, as in a package build.
  set(tolp_maint_cxxflags)
  if(tolp_x86)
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
  set(tolp_flags_origin "from dpkg-buildflags")
else()
  # Off Debian: the compiler's own defaults for everything else, and the flags dpkg-buildflags gives
  # for hardening=+all on Debian 12 with the additions above. Debian's GCC builds position-
  # independent executables by default; another compiler is asked for them here.
  set(tolp_CPPFLAGS "-Wdate-time ${tolp_maint_cppflags}")
  set(tolp_CXXFLAGS "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -fstack-protector-strong -Wformat -Werror=format-security -fPIE")
  if(tolp_x86)
    string(APPEND tolp_CXXFLAGS " -fstack-clash-protection -fcf-protection")
  endif()
  set(tolp_LDFLAGS "-pie -Wl,-z,relro -Wl,-z,now")
  set(tolp_flags_origin "set directly, as dpkg-buildflags is not installed")
  # _FORTIFY_SOURCE works only in an optimised build, and glibc warns without one; dpkg-buildflags
  # brings -O2 for that, which the compiler's defaults do not.
  if(CMAKE_BUILD_TYPE STREQUAL "Debug" OR CMAKE_BUILD_TYPE STREQUAL "")
    string(APPEND tolp_CXXFLAGS " -O2")
  endif()
endif()
string(APPEND tolp_CXXFLAGS " ${tolp_build_prefix_map}")

# As in Debian's own CMake builds, the preprocessor flags join the compiler flags. They come first,
# so that the build type's flags (-O3 for Release) still decide the optimisation level.
set(CMAKE_CXX_FLAGS "${tolp_CPPFLAGS} ${tolp_CXXFLAGS} ${CMAKE_CXX_FLAGS}")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS "${tolp_LDFLAGS} ${CMAKE_${kind}_LINKER_FLAGS}")
endforeach()
message(STATUS "Hardening flags ${tolp_flags_origin}: ${CMAKE_CXX_FLAGS}; linker: ${CMAKE_EXE_LINKER_FLAGS}")
