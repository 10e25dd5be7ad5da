# SPDX-License-Identifier: MIT
# Included by the scripts that pack a release (cmake -P: the web site's zip,
# the Windows zip and MSI), so that every file they pack is dated by the
# release: SOURCE_DATE_EPOCH where the environment sets it, else the time of
# the source tree's commit (SOURCE_DIR), else RELEASE_EPOCH_FALLBACK where
# the including script sets one (else it stays unset: now).
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(
    COMMAND git -C ${SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE epoch
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed
    ERROR_QUIET)
  if(NOT failed AND epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  elseif(DEFINED RELEASE_EPOCH_FALLBACK)
    set(ENV{SOURCE_DATE_EPOCH} ${RELEASE_EPOCH_FALLBACK})
  endif()
endif()
