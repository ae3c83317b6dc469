# Warnings are errors everywhere in our own code.
function(kavex_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  target_compile_definitions(${target} PRIVATE QT_NO_URL_CAST_FROM_STRING QT_NO_FOREACH)
endfunction()

if(KAVEX_SANITIZE)
  # GCC's flow analysis reports "maybe uninitialized" values that the sanitizers' own
  # instrumentation invents; the plain build keeps that warning as an error.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
                      -Wno-maybe-uninitialized)
  add_link_options(-fsanitize=address,undefined)
endif()
