# Release hardening: every build but the sanitizer one takes the compiler and linker flags of
# Debian's dpkg-buildflags with all hardening features (stack protector, _FORTIFY_SOURCE, RELRO
# with immediate binding), as a Debian package would be built. The build type's own flags come
# after these, so -O and -g stay its choice. ASan and _FORTIFY_SOURCE replace the same functions
# and do not go together, so the sanitizer build stays without them.
option(TINTARO_HARDENING "Build with the hardening flags of dpkg-buildflags" ON)

include(CheckCXXCompilerFlag)

function(tintaro_apply_hardening)
  if(TINTARO_SANITIZE OR NOT TINTARO_HARDENING)
    message(STATUS "Hardening flags: off")
    return()
  endif()
  find_program(TINTARO_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT TINTARO_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "dpkg-buildflags (package dpkg-dev) is needed for the hardening flags; "
                        "scripts/install-deps.sh installs it, -DTINTARO_HARDENING=OFF goes without")
  endif()
  # The path mapping of reproducible builds is left out: it names the source folder, which would
  # keep ccache from sharing objects between checkouts.
  set(maint "hardening=+all reproducible=-fixfilepath,-fixdebugpath")
  set(flags "")
  foreach(kind CPPFLAGS CXXFLAGS CFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${maint}"
              ${TINTARO_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(value UNIX_COMMAND "${value}")
    set(${kind} ${value})
  endforeach()
  # The build type decides optimisation and debug information.
  list(FILTER CXXFLAGS EXCLUDE REGEX "^-(O[0-9s]?|g)$")
  list(FILTER CFLAGS EXCLUDE REGEX "^-(O[0-9s]?|g)$")

  # Newer dpkg versions add these two as well (stackclash, branch); older ones do not yet.
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "TINTARO_HAS${flag}" has)
    check_cxx_compiler_flag(${flag} ${has})
    if(${has} AND NOT flag IN_LIST CXXFLAGS)
      list(APPEND CXXFLAGS ${flag})
      list(APPEND CFLAGS ${flag})
    endif()
  endforeach()

  # _FORTIFY_SOURCE needs optimisation: a build type without any gets -O2 from here.
  if(CMAKE_BUILD_TYPE STREQUAL "" OR CMAKE_BUILD_TYPE STREQUAL "Debug")
    list(APPEND CXXFLAGS -O2)
    list(APPEND CFLAGS -O2)
  endif()

  foreach(flag IN LISTS CPPFLAGS CXXFLAGS)
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${flag}>")
  endforeach()
  foreach(flag IN LISTS CPPFLAGS CFLAGS)
    add_compile_options("$<$<COMPILE_LANGUAGE:C>:${flag}>")
  endforeach()
  add_link_options(${LDFLAGS})
  string(REPLACE ";" " " shown "${CPPFLAGS};${CXXFLAGS};${LDFLAGS}")
  message(STATUS "Hardening flags: ${shown}")
endfunction()

tintaro_apply_hardening()
