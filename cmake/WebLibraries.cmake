# The browser build's libraries under the names the native build gives them, so cmake/modules.txt and
# every module target stay as they are. SDL2, SDL2_mixer, SDL2_ttf (with freetype) and SQLite come from
# the wasm prefix scripts/install-web-deps builds (CMAKE_FIND_ROOT_PATH); GLM, nlohmann-json and stb are
# header-only and come from Debian's headers, seen through a folder of links so that no other system
# header reaches the wasm compiler. GL is WebGL 2 (emscripten's GLES 3 headers behind cmake/web/epoxy).
# Recast/Detour is built from third_party/ as on the desktop (cmake/RecastNavigation.cmake).
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SQLite3 REQUIRED)

if(NOT TARGET SDL2_mixer::SDL2_mixer)
  add_library(SDL2_mixer::SDL2_mixer ALIAS SDL2_mixer::SDL2_mixer-static)
endif()
if(NOT TARGET SDL2_ttf::SDL2_ttf)
  add_library(SDL2_ttf::SDL2_ttf ALIAS SDL2_ttf::SDL2_ttf-static)
endif()

set(FF_WEB_SYSTEM_HEADERS "/usr/include" CACHE PATH "Where Debian's GLM, nlohmann-json and stb headers are")
set(_ff_web_headers "${PROJECT_BINARY_DIR}/web-headers")
file(MAKE_DIRECTORY "${_ff_web_headers}")
foreach(_ff_dir glm nlohmann stb)
  if(NOT IS_DIRECTORY "${FF_WEB_SYSTEM_HEADERS}/${_ff_dir}")
    message(FATAL_ERROR "${FF_WEB_SYSTEM_HEADERS}/${_ff_dir} is missing (scripts/install-web-deps installs it)")
  endif()
  file(CREATE_LINK "${FF_WEB_SYSTEM_HEADERS}/${_ff_dir}" "${_ff_web_headers}/${_ff_dir}" SYMBOLIC)
endforeach()

add_library(glm::glm INTERFACE IMPORTED)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_ff_web_headers}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_ff_web_headers}")
add_library(PkgConfig::STB INTERFACE IMPORTED)
set_target_properties(PkgConfig::STB PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_ff_web_headers}/stb")
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
set_target_properties(PkgConfig::EPOXY PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${PROJECT_SOURCE_DIR}/cmake/web")
add_library(OpenGL::GL INTERFACE IMPORTED)

# The scene loader reports a malformed file by exception (one error line, the game goes on): emscripten
# leaves exceptions out unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

