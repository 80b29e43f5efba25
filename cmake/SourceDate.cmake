# Read by cpack before it builds the package: every time stamp in the package is SOURCE_DATE_EPOCH,
# taken, when the caller has not set it, from the last commit, or from the newest changelog entry
# in a tree without git history. The package then depends on the sources alone, not on when they
# were cloned or built.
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
