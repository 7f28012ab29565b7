# Recast, Detour and DetourCrowd from third_party/recastnavigation (upstream's sources at the commit
# Debian's librecast 1.5.1+git20210215 is built from, with the one patch listed in its README), built
# here as static libraries for the desktop and the browser alike, under the target names the module
# table uses (RecastNavigation::Recast, ::Detour, ::DetourCrowd).
#
# What keeps their results those of Debian's build: the same sources and configuration (32-bit
# dtPolyRef, non-virtual dtQueryFilter: neither DT_POLYREF64 nor DT_VIRTUAL_QUERYFILTER is defined), no
# fast-math, and no fused multiply-add (-ffp-contract=off: a compiler allowed FMA instructions by a
# -march would otherwise round some products differently). Optimisation levels do not change a result
# (IEEE single precision throughout, no reassociation): the bot's levels play the same with the library
# at -O0, -O2 and -O3.
#
# Third-party code: headers are SYSTEM includes for everything that links it, and the targets get none
# of the project's warning flags (fortfall_warnings, -Werror), so a library warning never fails the
# ci preset.
set(_ff_rn "${PROJECT_SOURCE_DIR}/third_party/recastnavigation")

function(_ff_recast_library name)
  file(GLOB sources CONFIGURE_DEPENDS "${_ff_rn}/${name}/Source/*.cpp")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} SYSTEM PUBLIC "${_ff_rn}/${name}/Include")
  target_compile_options(${name} PRIVATE -ffp-contract=off)
  set_target_properties(${name} PROPERTIES FOLDER third_party)
  add_library(RecastNavigation::${name} ALIAS ${name})
endfunction()

_ff_recast_library(Recast)
_ff_recast_library(Detour)
_ff_recast_library(DetourCrowd)
target_link_libraries(DetourCrowd PUBLIC Detour)
