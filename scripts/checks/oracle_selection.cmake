# Fails when a C++ source under the given folders selects code by what else the machine holds: a
# preprocessor line with `__has_include` compiles a comparison in or out, or another variant of
# it, by whether some package's header happens to be installed, so that two machines build and
# run different tests. The oracles are required by the build instead (tests/CMakeLists.txt).
# tests/CMakeLists.txt runs it at every configuration over tests/, benchmarks/ and fuzz/; the
# documents' tests run it on the tree, and on a tree it plants itself (SELF_TEST) where it must
# name the one planted source and pass over a comment that only mentions the word.
#   cmake -DROOT=<source tree> -DFOLDERS="tests;benchmarks;fuzz" -P scripts/checks/oracle_selection.cmake
#   cmake -DSELF_TEST=<empty scratch folder> -P scripts/checks/oracle_selection.cmake

# Sets <result> to the sources (relative to <root>) below <folders> that select by __has_include.
function(tarnvale_oracle_selecting_sources root folders result)
  set(selecting "")
  foreach(folder IN LISTS folders)
    file(GLOB_RECURSE sources RELATIVE ${root} ${root}/${folder}/*.cpp ${root}/${folder}/*.h ${root}/${folder}/*.hpp)
    list(SORT sources)
    foreach(source IN LISTS sources)
      file(STRINGS ${root}/${source} lines REGEX "^[ \t]*#.*__has_include")
      if(lines)
        list(APPEND selecting ${source})
      endif()
    endforeach()
  endforeach()
  set(${result} ${selecting} PARENT_SCOPE)
endfunction()

if(SELF_TEST)
  file(REMOVE_RECURSE ${SELF_TEST})
  file(WRITE ${SELF_TEST}/tests/area/oracle.h "#include <vector>\n  #  if __has_include(<oracle.h>)\n#endif\n")
  file(WRITE ${SELF_TEST}/tests/area/plain_test.cpp "// No __has_include here, only the word in a comment.\n")
  file(WRITE ${SELF_TEST}/other/selecting.cpp "#if __has_include(<oracle.h>)\n#endif\n")
  tarnvale_oracle_selecting_sources(${SELF_TEST} "tests;benchmarks" found)
  file(REMOVE_RECURSE ${SELF_TEST})
  if(NOT found STREQUAL "tests/area/oracle.h")
    message(FATAL_ERROR "the check found \"${found}\" instead of the one planted source tests/area/oracle.h")
  endif()
  return()
endif()

tarnvale_oracle_selecting_sources(${ROOT} "${FOLDERS}" selecting)
if(selecting)
  list(JOIN selecting "\n  " names)
  message(FATAL_ERROR "These sources select code by the headers the machine holds (__has_include):\n  ${names}\n"
                      "Use the oracle unconditionally: setup.sh installs it and the build requires it.")
endif()
