# Copies the distribution files of the page's script libraries from the node_modules/ folder that
# scripts/install-deps fills (NPM_DIR) into OUT_DIR, each library with its licence:
#   katex/         katex.min.js, katex.min.css, fonts/
#   highlight.js/  highlight.min.js, languages/*.min.js
#   mermaid/       mermaid.min.js
# A library that is not installed is left out (its part of the page stays plain) and named.
cmake_minimum_required(VERSION 3.25)

set(modules "${NPM_DIR}/node_modules")
function(copy_library name package)
  set(folder "${modules}/${package}")
  set(missing "")
  foreach(file IN LISTS ARGN)
    if(NOT EXISTS "${folder}/${file}")
      set(missing "${file}")
      break()
    endif()
  endforeach()
  if(missing)
    message(STATUS "Page library ${name} not found in ${folder} (${missing}): run scripts/install-deps")
    file(REMOVE_RECURSE "${OUT_DIR}/${name}")
    return()
  endif()
  file(MAKE_DIRECTORY "${OUT_DIR}/${name}")
  foreach(file IN LISTS ARGN)
    file(COPY "${folder}/${file}" DESTINATION "${OUT_DIR}/${name}")
  endforeach()
endfunction()

copy_library(katex katex dist/katex.min.js dist/katex.min.css dist/fonts LICENSE)
copy_library(highlight.js @highlightjs/cdn-assets highlight.min.js languages LICENSE)
copy_library(mermaid mermaid dist/mermaid.min.js LICENSE THIRD_PARTY_NOTICES)
