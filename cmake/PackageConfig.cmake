# Read by cpack before it builds the package: the package's modes and time stamps depend on the
# sources alone, not on the umask it runs under nor on when the sources were cloned or built.

# cpack creates the package's folders, its archive members and the archives themselves with the
# modes the umask leaves (a folder cmake installs into is masked by it too, whatever
# CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS says), so under umask 077 the installed folders would
# be unreadable to users, and under 002 the bytes would differ. packaging/make_deb.sh runs cpack
# under 022; cpack started another way under another umask stops here rather than build that.
execute_process(COMMAND sh -c umask OUTPUT_VARIABLE tolp_umask OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT tolp_umask MATCHES "^0*22$")
  message(FATAL_ERROR "cpack runs under umask ${tolp_umask}, which would give the package's files "
    "other modes: run it under umask 022, as packaging/make_deb.sh (./build.sh package) does")
endif()

# Every time stamp in the package is SOURCE_DATE_EPOCH, taken, when the caller has not set it, from
# the last commit, or from the newest changelog entry in a tree without git history.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(tolp_source_date)
  find_program(tolp_git git)
  if(tolp_git)
    # Only the tree's own history counts, not that of a repository it happens to be copied into.
    execute_process(COMMAND ${tolp_git} -C ${CPACK_TOLP_SOURCE_DIR} rev-parse --show-toplevel
      OUTPUT_VARIABLE tolp_git_top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
    file(REAL_PATH "${CPACK_TOLP_SOURCE_DIR}" tolp_source_real)
    if(status EQUAL 0 AND tolp_git_top STREQUAL tolp_source_real)
      execute_process(COMMAND ${tolp_git} -C ${CPACK_TOLP_SOURCE_DIR} log -1 --format=%ct
        OUTPUT_VARIABLE tolp_source_date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
  endif()
  if(NOT tolp_source_date MATCHES "^[0-9]+$")
    execute_process(
      COMMAND dpkg-parsechangelog -l ${CPACK_TOLP_SOURCE_DIR}/packaging/changelog -S Timestamp
      OUTPUT_VARIABLE tolp_source_date OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  if(NOT tolp_source_date MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is unset and neither git nor packaging/changelog gives a date")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${tolp_source_date})
endif()
