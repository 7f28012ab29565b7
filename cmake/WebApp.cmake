# The game as a web page (make web, scripts/build-web): index.html, fortfall.js, fortfall.wasm and
# fortfall.data (the scenes and the font, preloaded into /assets). One frame per animation frame
# (emscripten_set_main_loop, no ASYNCIFY), WebGL 2 only, no threads (a threaded wasm needs
# cross-origin isolation from whatever server hosts the page). The save lives on IndexedDB under /save.
set(FORTFALL_WEB_FONT "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf" CACHE FILEPATH
    "The font preloaded into the page (fonts-quicksand)")
get_filename_component(_ff_web_font_name "${FORTFALL_WEB_FONT}" NAME)
set(_ff_page "${PROJECT_SOURCE_DIR}/tools/web/page")

set_target_properties(fortfall PROPERTIES OUTPUT_NAME "index" SUFFIX ".html")
target_compile_definitions(fortfall PRIVATE FORTFALL_WEB_ASSET_DIR="/assets" FORTFALL_WEB_SAVE_DIR="/save")
target_link_options(fortfall PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sEXPORTED_RUNTIME_METHODS=[ccall]
  -lidbfs.js
  # SDL2 built outside emscripten's ports uses these without declaring them. Read from a file: CMake's
  # Ninja generator escapes a '$' in link flags once too few times for the shell.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${_ff_page}/library-funcs.json"
  "--js-library=${_ff_page}/fortfall-lib.js"
  "--js-library=${_ff_page}/screen-lib.js"
  # 3.1.6 cannot minify the page with the node modules Debian ships.
  -sMINIFY_HTML=0
  "--shell-file=${_ff_page}/shell.html"
  "--preload-file=${PROJECT_SOURCE_DIR}/assets/scenes@/assets/scenes"
  "--preload-file=${FORTFALL_WEB_FONT}@/assets/fonts/${_ff_web_font_name}")
set_property(TARGET fortfall APPEND PROPERTY LINK_DEPENDS
  "${_ff_page}/shell.html" "${_ff_page}/fortfall-lib.js" "${_ff_page}/screen-lib.js" "${_ff_page}/library-funcs.json")
