# Finds Debian's Recast & Detour, which ship neither a CMake config nor a pkg-config file.
# Defines RecastNavigation::Recast, ::Detour, ::DetourCrowd, ::DetourTileCache and ::DebugUtils.
find_path(RecastNavigation_INCLUDE_DIR NAMES Recast.h PATH_SUFFIXES recastnavigation)

set(_rn_modules Recast Detour DetourCrowd DetourTileCache DebugUtils)
set(_rn_required_vars RecastNavigation_INCLUDE_DIR)
foreach(_m IN LISTS _rn_modules)
  find_library(RecastNavigation_${_m}_LIBRARY NAMES ${_m})
  list(APPEND _rn_required_vars RecastNavigation_${_m}_LIBRARY)
endforeach()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(RecastNavigation REQUIRED_VARS ${_rn_required_vars})

if(RecastNavigation_FOUND)
  foreach(_m IN LISTS _rn_modules)
    if(NOT TARGET RecastNavigation::${_m})
      add_library(RecastNavigation::${_m} UNKNOWN IMPORTED)
      set_target_properties(RecastNavigation::${_m} PROPERTIES
        IMPORTED_LOCATION "${RecastNavigation_${_m}_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${RecastNavigation_INCLUDE_DIR}")
    endif()
  endforeach()
  set_property(TARGET RecastNavigation::DetourCrowd APPEND PROPERTY INTERFACE_LINK_LIBRARIES RecastNavigation::Detour)
  set_property(TARGET RecastNavigation::DetourTileCache APPEND PROPERTY INTERFACE_LINK_LIBRARIES RecastNavigation::Detour)
endif()
mark_as_advanced(RecastNavigation_INCLUDE_DIR)
