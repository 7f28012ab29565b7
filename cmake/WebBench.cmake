# The browser benchmark's page (scripts/web-bench, from make bench): the benchmark battle of
# bench/BattleBench.h in a page of its own, linked as the game is (the same engine and game libraries,
# the page's library functions) with the battle scene and the font preloaded. Not built by make web.
set(_ff_bench_page "${PROJECT_SOURCE_DIR}/bench/web")
add_executable(fortfall_bench_page EXCLUDE_FROM_ALL
  "${_ff_bench_page}/battle_page.cpp" "${PROJECT_SOURCE_DIR}/tests/support/InstallEngineSystems.cpp"
  "${PROJECT_SOURCE_DIR}/bench/LocalServices.cpp")
target_link_libraries(fortfall_bench_page PRIVATE fortfall_everything fortfall_warnings)
target_compile_definitions(fortfall_bench_page PRIVATE FORTFALL_ASSET_DIR="/assets")
set_target_properties(fortfall_bench_page PROPERTIES OUTPUT_NAME "bench" SUFFIX ".html")
target_link_options(fortfall_bench_page PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${_ff_page}/library-funcs.json"
  "--js-library=${_ff_page}/fortfall-lib.js"
  -sMINIFY_HTML=0
  "--shell-file=${_ff_bench_page}/shell.html"
  "--preload-file=${PROJECT_SOURCE_DIR}/assets/scenes@/assets/scenes"
  "--preload-file=${FORTFALL_WEB_FONT}@/assets/fonts/${_ff_web_font_name}")
set_property(TARGET fortfall_bench_page APPEND PROPERTY LINK_DEPENDS
  "${_ff_bench_page}/shell.html" "${_ff_page}/fortfall-lib.js")
