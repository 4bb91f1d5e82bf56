# The core serves the window and the command-line tool alike, so it must not pull in
# Qt Gui or Qt Widgets. Walks the links of the given targets at configure time: PUBLIC,
# INTERFACE and PRIVATE ones, also those inside generator expressions (a static library
# keeps its PRIVATE links as $<LINK_ONLY:...>), and of every target reached through them.

# The names a link item carries: a plain name as it is, a generator expression split into
# its parts ($<$<BOOL:ON>:Qt6::Gui> gives BOOL, ON and Qt6::Gui).
function(tintaro_link_names item out)
  string(REPLACE "$<" " " item "${item}")
  string(REGEX REPLACE "[>,;]" " " item "${item}")
  # Single colons separate a generator expression's parts; "::" belongs to a target name.
  foreach(pass 1 2)
    string(REGEX REPLACE "(^|[^:]):([^:]|$)" "\\1 \\2" item "${item}")
  endforeach()
  separate_arguments(names UNIX_COMMAND "${item}")
  set(${out} ${names} PARENT_SCOPE)
endfunction()

function(tintaro_collect_links target out)
  set(seen ${${out}})
  set(items "")
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(value ${target} ${property})
    if(value)
      list(APPEND items ${value})
    endif()
  endforeach()
  foreach(item IN LISTS items)
    tintaro_link_names("${item}" names)
    foreach(name IN LISTS names)
      if(NOT name IN_LIST seen)
        list(APPEND seen ${name})
        if(TARGET ${name})
          get_target_property(aliased ${name} ALIASED_TARGET)
          if(aliased)
            list(APPEND seen ${aliased})
            tintaro_collect_links(${aliased} seen)
          else()
            tintaro_collect_links(${name} seen)
          endif()
        endif()
      endif()
    endforeach()
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(tintaro_require_no_gui)
  foreach(target IN LISTS ARGN)
    set(links "")
    tintaro_collect_links(${target} links)
    foreach(link IN LISTS links)
      # The Qt targets, and the libraries themselves named by path or -l.
      if(link MATCHES "^Qt6?::(Gui|Widgets)$" OR link MATCHES "Qt6(Gui|Widgets)([.]|$)")
        message(FATAL_ERROR "${target} is part of the core but links ${link}")
      endif()
    endforeach()
  endforeach()
endfunction()
