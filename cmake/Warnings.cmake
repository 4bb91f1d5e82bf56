# Our own code builds with warnings as errors; Qt's and the system's headers are not ours.
function(tintaro_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# The include root of the layer a folder belongs to: its first folder below the project
# (core/, platform/, gui/, cli/, bridge/). Headers are named from there ("link/Frames.h").
function(tintaro_layer_root out)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" layer "${relative}")
  set(${out} ${PROJECT_SOURCE_DIR}/${layer} PARENT_SCOPE)
endfunction()

# A library or program of ours: warnings as errors, sources from the folder. It exports only
# its own layer's include root, so a header of another layer is reachable only through a link.
function(tintaro_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  tintaro_layer_root(root)
  target_include_directories(${name} PUBLIC ${root})
  # Our headers need C++20; whoever links a library of ours gets it.
  target_compile_features(${name} PUBLIC cxx_std_20)
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
  tintaro_warnings(${name})
endfunction()
