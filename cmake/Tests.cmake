# SPDX-License-Identifier: MIT
# The one way a test that runs a script (or a test program with arguments)
# is declared, in every folder, so that every such test skips the same way,
# has a timeout, and is named as `ctest -R` expects.
#
#   deskclock_script_test(NAME <name>
#                         SCRIPT <file> | PROGRAM <target>
#                         [CASES <case>...]
#                         [ARGS <argument>...]
#                         TIMEOUT <seconds>
#                         [LABELS <label>...]
#                         [ENVIRONMENT <VAR=value>...]
#                         [PROPERTIES <property> <value>...])
#
# SCRIPT is a path relative to the folder whose CMakeLists.txt calls this
# (or absolute); it must be there and executable when CMake runs, so a typo
# fails the configure rather than every run. PROGRAM names a target of the
# build instead, run from where it is built.
#
# Without CASES one test, <name>, runs `<file> <argument>...`. With CASES,
# one test per case, <name>.<case>, runs `<file> <case> <argument>...`: the
# script takes the case to run as its first argument and fails on a case it
# does not know. ARGS may hold generator expressions ($<TARGET_FILE:deskclock>).
#
# Every test skips with exit code 77 (a tool it needs is missing; it says
# which). TIMEOUT is required: CTest's default of 25 minutes would let a
# hung clock hold a CI run. LABELS are what `ctest -L`/`-LE` select (e2e:
# starts a display server or a browser). PROPERTIES passes further test
# properties (PROCESSORS, COST, RUN_SERIAL, RESOURCE_LOCK, FIXTURES_...) to
# every case; one case's own setting follows the call with
# set_tests_properties(<name>.<case> ...).
function(deskclock_script_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;SCRIPT;PROGRAM;TIMEOUT"
                        "CASES;ARGS;LABELS;ENVIRONMENT;PROPERTIES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "deskclock_script_test: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_NAME)
    message(FATAL_ERROR "deskclock_script_test: NAME is required")
  endif()
  if(NOT arg_TIMEOUT MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "deskclock_script_test(${arg_NAME}): TIMEOUT <seconds> is required")
  endif()
  if(arg_SCRIPT AND arg_PROGRAM OR NOT (arg_SCRIPT OR arg_PROGRAM))
    message(FATAL_ERROR "deskclock_script_test(${arg_NAME}): give one of SCRIPT and PROGRAM")
  endif()

  if(arg_SCRIPT)
    cmake_path(ABSOLUTE_PATH arg_SCRIPT BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE command)
    if(NOT EXISTS ${command} OR IS_DIRECTORY ${command})
      message(FATAL_ERROR "deskclock_script_test(${arg_NAME}): no script ${command}")
    endif()
    file(STRINGS ${command} first_line LIMIT_COUNT 1)
    if(NOT first_line MATCHES "^#!")
      message(FATAL_ERROR "deskclock_script_test(${arg_NAME}): ${command} does not start with #!")
    endif()
    # Git keeps the executable bit; a script committed without it fails
    # every run with "permission denied", so say so here.
    execute_process(COMMAND test -x ${command} RESULT_VARIABLE not_executable)
    if(not_executable)
      message(FATAL_ERROR "deskclock_script_test(${arg_NAME}): ${command} is not executable (chmod +x)")
    endif()
  else()
    # The target's name, not its file: add_test then runs it through
    # CMAKE_CROSSCOMPILING_EMULATOR in a cross build.
    set(command ${arg_PROGRAM})
  endif()

  if(arg_CASES)
    list(REMOVE_DUPLICATES arg_CASES)
    set(tests "")
    foreach(case IN LISTS arg_CASES)
      add_test(NAME ${arg_NAME}.${case} COMMAND ${command} ${case} ${arg_ARGS})
      list(APPEND tests ${arg_NAME}.${case})
    endforeach()
  else()
    add_test(NAME ${arg_NAME} COMMAND ${command} ${arg_ARGS})
    set(tests ${arg_NAME})
  endif()

  set_tests_properties(${tests} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${arg_TIMEOUT})
  if(arg_LABELS)
    set_tests_properties(${tests} PROPERTIES LABELS "${arg_LABELS}")
  endif()
  if(arg_ENVIRONMENT)
    set_tests_properties(${tests} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
  endif()
  if(arg_PROPERTIES)
    set_tests_properties(${tests} PROPERTIES ${arg_PROPERTIES})
  endif()
endfunction()
