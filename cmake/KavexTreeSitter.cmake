# kavex_add_tree_sitter_grammars(<target> QUERY_DIR <dir> GRAMMARS <entry…>)
# Each entry is "name|package source dir|query files separated by +", relative to the npm
# folder. Builds the grammars' generated parser.c/scanner.c into the static library
# <target> and copies each grammar's highlight queries, joined, to <dir>/<name>.scm.
# The sources are generated C: built at -O1, without our warnings and without sanitizers,
# which would only slow the build and the tests down.
function(kavex_add_tree_sitter_grammars target)
  cmake_parse_arguments(G "" "QUERY_DIR" "GRAMMARS" ${ARGN})
  set(sources "")
  set(queries "")
  foreach(entry IN LISTS G_GRAMMARS)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 source_dir)
    list(GET parts 2 query_files)
    set(dir "${KAVEX_NPM_DIR}/${source_dir}/src")
    if(NOT EXISTS "${dir}/parser.c")
      message(FATAL_ERROR "tree-sitter grammar ${name} missing: run scripts/setup (${dir})")
    endif()
    list(APPEND sources "${dir}/parser.c")
    if(EXISTS "${dir}/scanner.c")
      list(APPEND sources "${dir}/scanner.c")
    endif()
        # C is not enabled in this project: the C++ driver compiles them as C (-x c).
    set_source_files_properties("${dir}/parser.c" "${dir}/scanner.c" PROPERTIES
      LANGUAGE CXX INCLUDE_DIRECTORIES "${dir}")
    string(REPLACE "+" ";" query_files "${query_files}")
    set(joined "")
    foreach(query IN LISTS query_files)
      file(READ "${KAVEX_NPM_DIR}/${query}" text)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${KAVEX_NPM_DIR}/${query}")
      string(APPEND joined "${text}\n")
    endforeach()
    file(GENERATE OUTPUT "${G_QUERY_DIR}/${name}.scm" CONTENT "${joined}")
  endforeach()
  add_library(${target} STATIC ${sources})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON
    CXX_STANDARD_REQUIRED OFF CXX_EXTENSIONS OFF)
  target_compile_options(${target} PRIVATE -x c -std=c11 -O1 -w -g0)
  if(KAVEX_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=all)
  endif()
endfunction()
