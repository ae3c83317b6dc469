# kavex_add_bundled_fonts(<target>)
# Merges the script subsets of the npm font packages (latin, cyrillic, …) into one file per
# weight and compiles them into <target> as Qt resources under :/kavex/fonts/. Qt picks one
# file per family and weight, so unmerged subsets would leave whole scripts to fallback faces.
# Without the packages or fontTools the build goes on and the screens use system faces.
function(kavex_add_bundled_fonts target)
  find_program(KAVEX_FONT_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(NOT KAVEX_FONT_PYTHON)
    find_program(KAVEX_FONT_PYTHON NAMES python3)
  endif()
  if(KAVEX_FONT_PYTHON)
    execute_process(COMMAND "${KAVEX_FONT_PYTHON}" -c "import fontTools.merge, brotli"
                    RESULT_VARIABLE has_fonttools OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(NOT KAVEX_FONT_PYTHON OR NOT has_fonttools EQUAL 0)
    message(WARNING "fontTools (python3-fonttools, python3-brotli) not found: fonts are not bundled")
    return()
  endif()

  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/bundled")
  set(subsets latin latin-ext cyrillic cyrillic-ext)
  # family name in the resource | npm package | weights
  set(families "Onest|onest|400,500,600,700" "RobotoMono|roboto-mono|400,500,700")
  set(outputs "")
  foreach(entry IN LISTS families)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 package)
    list(GET parts 2 weights)
    string(REPLACE "," ";" weights "${weights}")
    set(files_dir "${KAVEX_NPM_DIR}/@fontsource/${package}/files")
    foreach(weight IN ITEMS ${weights})
      set(inputs "")
      foreach(subset IN LISTS subsets)
        set(file "${files_dir}/${package}-${subset}-${weight}-normal.woff2")
        if(EXISTS "${file}")
          list(APPEND inputs "${file}")
        endif()
      endforeach()
      if(NOT inputs)
        message(WARNING "no ${package} ${weight} font files under ${files_dir}: run scripts/setup")
        continue()
      endif()
      set(output "${out_dir}/fonts/${name}-${weight}.ttf")
      add_custom_command(OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${out_dir}/fonts"
        COMMAND "${KAVEX_FONT_PYTHON}" -m fontTools.merge --output-file=${output} ${inputs}
        DEPENDS ${inputs}
        COMMENT "Merging ${name} ${weight}"
        VERBATIM)
      list(APPEND outputs "${output}")
    endforeach()
  endforeach()
  if(outputs)
    # Uncompressed, so that the font database reads the faces in place instead of a heap copy.
    qt_add_resources(${target} kavex_fonts PREFIX /kavex BASE "${out_dir}" FILES ${outputs}
      OPTIONS --no-compress)
  endif()
endfunction()
