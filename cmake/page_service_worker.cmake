# Writes the page's service worker from its template, its cache named by a digest of every file it keeps.
#
# Each build's set of files is thus a cache of its own.
#
# Usage: cmake -DPAGE_DIR=DIR -DTEMPLATE=FILE -P page_service_worker.cmake
set(KEPT index.html page_start.js page.js manifest.webmanifest zaldor.js zaldor.wasm icon_192.png icon_512.png icon_maskable_512.png
         level_editor.js level_editor.wasm
         editor.html editor_start.js editor.css editor.js editor_state.js editor_wasm.js editor_loader.js editor_well.js editor_tools.js
         editor_selection.js editor_levels.js editor_settings.js editor_numbers.js editor_text.js level_file.js
         level_order.js well_shapes.js editor_publish.js)
set(digests "")
foreach(name ${KEPT})
  file(SHA256 ${PAGE_DIR}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
endforeach()
string(SHA256 PAGE_VERSION "${digests}")
string(SUBSTRING ${PAGE_VERSION} 0 16 PAGE_VERSION)
configure_file(${TEMPLATE} ${PAGE_DIR}/service_worker.js @ONLY)
