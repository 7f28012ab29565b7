# The module graph of cmake/modules.txt as targets. Every module compiles against an include tree of its
# own in the build folder holding one link to its source folder
#
#     <build>/include/core/engine/core -> engine/core        <build>/include/game/game -> game
#
# and passes it on to the modules that link it, so a module sees its own headers and those of the modules
# it depends on: an include of any other module's header fails to build. The repository root is an
# include path of tests and benchmarks only. tools/check_includes.py checks the same table.

set(FF_MODULE_TABLE "${PROJECT_SOURCE_DIR}/cmake/modules.txt")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${FF_MODULE_TABLE}")

# Libraries whose types appear in the engine's own headers: their dependants need them too. Every other
# library stays private to the module that lists it.
set(FF_PUBLIC_LIBRARIES glm)

# Reads the table: FF_MODULES and FF_LIBRARIES (in table order), FF_MODULE_<name>_DEPS,
# FF_MODULE_<name>_LIBS and FF_LIBRARY_<name>_TARGETS.
macro(ff_read_module_table)
  file(STRINGS "${FF_MODULE_TABLE}" _ff_lines)
  set(FF_MODULES)
  set(FF_LIBRARIES)
  set(_ff_line_no 0)
  foreach(_ff_line IN LISTS _ff_lines)
    math(EXPR _ff_line_no "${_ff_line_no} + 1")
    set(_ff_where "${FF_MODULE_TABLE}:${_ff_line_no}")
    if(_ff_line MATCHES "^[ \t]*(#.*)?$")
      continue()
    elseif(_ff_line MATCHES "^library ([a-z0-9_]+):([^|]*)\\|(.*)$")
      # Each string(REGEX) below sets CMAKE_MATCH_* again: keep this line's parts first.
      set(_ff_name "${CMAKE_MATCH_1}")
      set(_ff_targets "${CMAKE_MATCH_2}")
      string(REGEX MATCHALL "[^ \t]+" FF_LIBRARY_${_ff_name}_TARGETS "${_ff_targets}")
      list(APPEND FF_LIBRARIES ${_ff_name})
    elseif(_ff_line MATCHES "^module ([a-z0-9_]+):([^|]*)(\\|(.*))?$")
      set(_ff_name "${CMAKE_MATCH_1}")
      set(_ff_deps "${CMAKE_MATCH_2}")
      set(_ff_libs "${CMAKE_MATCH_4}")
      string(REGEX MATCHALL "[^ \t]+" FF_MODULE_${_ff_name}_DEPS "${_ff_deps}")
      string(REGEX MATCHALL "[^ \t]+" FF_MODULE_${_ff_name}_LIBS "${_ff_libs}")
      foreach(_ff_dep IN LISTS FF_MODULE_${_ff_name}_DEPS)
        if(NOT _ff_dep IN_LIST FF_MODULES)
          message(FATAL_ERROR "${_ff_where}: ${_ff_name} depends on ${_ff_dep}, which is not a module listed above it")
        endif()
      endforeach()
      foreach(_ff_lib IN LISTS FF_MODULE_${_ff_name}_LIBS)
        if(NOT _ff_lib IN_LIST FF_LIBRARIES)
          message(FATAL_ERROR "${_ff_where}: ${_ff_name} uses ${_ff_lib}, which is not a library listed above it")
        endif()
      endforeach()
      list(APPEND FF_MODULES ${_ff_name})
    else()
      message(FATAL_ERROR "${_ff_where}: expected \"module NAME: modules | libraries\" or \"library NAME: targets | headers\"")
    endif()
  endforeach()
endmacro()

# The target that builds a module: ff_<name> for engine modules, fortfall_game, fortfall (the app).
function(ff_module_target module out)
  if(module STREQUAL "game")
    set(${out} fortfall_game PARENT_SCOPE)
  elseif(module STREQUAL "apps")
    set(${out} fortfall PARENT_SCOPE)
  else()
    set(${out} ff_${module} PARENT_SCOPE)
  endif()
endfunction()

# Gives `target` the include tree, module dependencies and libraries of `module`.
function(ff_module_usage target module)
  if(module STREQUAL "game" OR module STREQUAL "apps")
    set(folder "${module}")
  else()
    set(folder "engine/${module}")
  endif()
  if(NOT IS_DIRECTORY "${PROJECT_SOURCE_DIR}/${folder}")
    message(FATAL_ERROR "${FF_MODULE_TABLE}: module ${module} has no folder ${folder}")
  endif()
  set(tree "${PROJECT_BINARY_DIR}/include/${module}")
  get_filename_component(parent "${tree}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${tree}/${folder}" SYMBOLIC)

  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    set(public INTERFACE)
    set(private INTERFACE)
  elseif(kind STREQUAL "EXECUTABLE")
    set(public PRIVATE)
    set(private PRIVATE)
    target_link_libraries(${target} PRIVATE fortfall_warnings)
  else()
    set(public PUBLIC)
    set(private PRIVATE)
    target_link_libraries(${target} PRIVATE fortfall_warnings)
  endif()
  # The tree exists in the build folder only; an installed module brings its own headers.
  target_include_directories(${target} ${public} "$<BUILD_INTERFACE:${tree}>")
  foreach(dep IN LISTS FF_MODULE_${module}_DEPS)
    ff_module_target(${dep} dep_target)
    target_link_libraries(${target} ${public} ${dep_target})
  endforeach()
  foreach(lib IN LISTS FF_MODULE_${module}_LIBS)
    if(lib IN_LIST FF_PUBLIC_LIBRARIES)
      target_link_libraries(${target} ${public} ${FF_LIBRARY_${lib}_TARGETS})
    else()
      target_link_libraries(${target} ${private} ${FF_LIBRARY_${lib}_TARGETS})
    endif()
  endforeach()
endfunction()

# A folder's sources for the platform being built. Files under a `web/` folder are the browser's: the
# native build leaves them out, and the browser build takes them in place of the file of the same name
# one folder up (engine/MODULE/web/X.cpp for engine/MODULE/X.cpp) or beside the others.
function(ff_platform_sources out)
  set(native ${ARGN})
  list(FILTER native EXCLUDE REGEX "/web/[^/]+$")
  if(NOT EMSCRIPTEN)
    set(${out} ${native} PARENT_SCOPE)
    return()
  endif()
  set(web ${ARGN})
  list(FILTER web INCLUDE REGEX "/web/[^/]+$")
  foreach(file IN LISTS web)
    string(REGEX REPLACE "/web/([^/]+)$" "/\\1" replaced "${file}")
    list(REMOVE_ITEM native "${replaced}")
  endforeach()
  set(${out} ${native} ${web} PARENT_SCOPE)
endfunction()

# One library per engine folder: static, or an interface target when the folder holds headers only.
function(ff_add_engine_module module)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/engine/${module}/*.cpp")
  ff_platform_sources(sources ${sources})
  if(sources)
    add_library(ff_${module} STATIC ${sources})
  else()
    add_library(ff_${module} INTERFACE)
  endif()
  ff_module_usage(ff_${module} ${module})
endfunction()
