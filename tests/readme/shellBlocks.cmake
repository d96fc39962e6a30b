# Every ```sh block of the README runs as a test, readme_shell_line<N> (after the line of its
# fence), in the order of the README, each after the one before. They build in the source tree's
# build folders (so they reuse what the suite and .ci/run built) and run the suites of the blocks
# that name them, so they carry the label readme_shell, which the other test presets leave out:
# `ctest --preset readme` runs them. An HTML comment right before the fence, invisible on the
# rendered page, names what a block needs (see runShellBlock.sh):
#
#   <!-- sh: needs:x86_64-w64-mingw32-g++-posix needs:wine -->
set(shell_dir ${CMAKE_CURRENT_BINARY_DIR}/shell)
set(shell_previous "")
set(shell_files "")
while(TRUE)
  tovalu_next_readme_block("```sh\n")
  if(line EQUAL 0)
    break()
  endif()

  set(words "")
  if(before MATCHES "<!-- sh:([^\n]*)-->\n$")
    separate_arguments(words UNIX_COMMAND "${CMAKE_MATCH_1}")
  endif()
  set(file ${shell_dir}/line${line}.sh)
  file(CONFIGURE OUTPUT ${file} CONTENT "${code}" @ONLY)
  list(APPEND shell_files ${file})
  set(name readme_shell_line${line})
  add_test(NAME ${name}
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/runShellBlock.sh ${PROJECT_SOURCE_DIR} ${shell_dir}/scratch ${file} ${words})
  set_tests_properties(${name} PROPERTIES LABELS readme_shell SKIP_RETURN_CODE 77 RUN_SERIAL TRUE TIMEOUT 3600)
  if(shell_previous)
    set_tests_properties(${name} PROPERTIES DEPENDS ${shell_previous})
  endif()
  set(shell_previous ${name})
endwhile()

file(GLOB stale ${shell_dir}/*.sh)
if(stale AND shell_files)
  list(REMOVE_ITEM stale ${shell_files})
endif()
if(stale)
  file(REMOVE ${stale})
endif()
if(NOT shell_previous)
  message(FATAL_ERROR "README.md holds no ```sh block: the extraction has lost its way")
endif()
