# The desktop package: what `cmake --install` puts where, and the Debian package CPack makes of it
# (`make package`, scripts/package). The game, its scenes, the font it draws with and that font's licence,
# the licence of the Recast/Detour code built into it, a desktop entry with its icon; the package's dependencies are read from the program's own links.
include(GNUInstallDirs)

option(FORTFALL_PACKAGE "Build for the package: read game data only from where it is installed" OFF)
set(FORTFALL_FONT_FILE "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf" CACHE FILEPATH
    "The font the package ships (fonts-quicksand)")
set(FORTFALL_FONT_LICENSE "/usr/share/doc/fonts-quicksand/copyright" CACHE FILEPATH
    "The shipped font's copyright and licence (SIL Open Font Licence 1.1)")
set(FORTFALL_PACKAGE_MAINTAINER "Fortfall developers <fortfall@example.org>" CACHE STRING
    "Maintainer field of the Debian package")

# The game finds its data relative to its own folder, so an installed tree works wherever it is unpacked.
set(FORTFALL_DATA_DESTINATION "${CMAKE_INSTALL_DATADIR}/fortfall")
file(RELATIVE_PATH _ff_data_from_bin "/${CMAKE_INSTALL_BINDIR}" "/${FORTFALL_DATA_DESTINATION}")
target_compile_definitions(fortfall PRIVATE FORTFALL_INSTALLED_ASSET_DIR="${_ff_data_from_bin}")
if(FORTFALL_PACKAGE)
  # A packaged program must never fall back on the build machine's source tree.
  target_compile_definitions(fortfall PRIVATE FORTFALL_PACKAGED=1)
endif()

install(TARGETS fortfall RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/assets/scenes" DESTINATION "${FORTFALL_DATA_DESTINATION}")
foreach(file IN ITEMS FORTFALL_FONT_FILE FORTFALL_FONT_LICENSE)
  if(NOT EXISTS "${${file}}")
    message(WARNING "${file} (${${file}}) is missing: the install will fail (scripts/install-deps installs fonts-quicksand)")
  endif()
endforeach()
get_filename_component(_ff_font_name "${FORTFALL_FONT_FILE}" NAME_WE)
install(FILES "${FORTFALL_FONT_FILE}" DESTINATION "${FORTFALL_DATA_DESTINATION}/fonts")
install(FILES "${FORTFALL_FONT_LICENSE}" DESTINATION "${FORTFALL_DATA_DESTINATION}/fonts"
        RENAME "${_ff_font_name}-LICENSE")
# Recast/Detour is built into the program (third_party/recastnavigation): its zlib licence goes with it.
install(FILES "${PROJECT_SOURCE_DIR}/third_party/recastnavigation/License.txt"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/fortfall" RENAME recastnavigation-License.txt)
install(FILES "${PROJECT_SOURCE_DIR}/assets/fortfall.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
foreach(size IN ITEMS 48 128 256)
  install(FILES "${PROJECT_SOURCE_DIR}/assets/icons/fortfall-${size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps" RENAME fortfall.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fortfall)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Fortfall")
set(CPACK_PACKAGE_CONTACT "${FORTFALL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual 3D castle-storming game")
# Debian wants the long description's lines under 80 characters.
set(CPACK_PACKAGE_DESCRIPTION "Slide a cannon at the near end of a battlefield and fire small units\n\
up the field: multiplier gates clone them, they wear down the enemy's spawn\n\
forts and storm a castle. Coins buy cannons, champions and mobs, diamonds\n\
build a home castle that opens the next biome. Made for touch screens: on\n\
the desktop the mouse is the finger.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Shared libraries as dpkg-shlibdeps reads them from the program (SDL2, SDL2_mixer, SDL2_ttf, libepoxy,
# SQLite; Recast/Detour is linked in statically); libGL and the Mesa drivers are loaded at run time (by SDL and libepoxy), so
# they are named by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
