# Puts the page into one HTML file: the style sheet, the core with its WebAssembly inside,
# the viewer texts (as hexadecimal bytes) and the page's module, each where index.html
# names it. A page opened from file:// may load no other file.
#   cmake -DPAGE_DIR=... -DCORE=zuro-core-single.js -DTEXTS=1.TXT;2.TXT -DOUTPUT=zuro.html -P single_file.cmake
file(READ ${PAGE_DIR}/index.html page)
file(READ ${PAGE_DIR}/zuro.css style)
file(READ ${CORE} core)
file(READ ${PAGE_DIR}/zuro.js module)

set(texts "globalThis.ZURO_TEXTS = {")
foreach(text IN LISTS TEXTS)
    get_filename_component(name ${text} NAME)
    file(READ ${text} bytes HEX)
    string(APPEND texts "'${name}': '${bytes}',")
endforeach()
string(APPEND texts "};")

foreach(part core module)
    string(FIND "${${part}}" "</script" closing)
    if(NOT closing EQUAL -1)
        message(FATAL_ERROR "${part} holds </script and cannot stand inside the page")
    endif()
endforeach()

string(REPLACE "<link rel=\"stylesheet\" href=\"zuro.css\">" "<style>\n${style}</style>" page "${page}")
string(REPLACE "<script src=\"zuro-core.js\"></script>" "<script>\n${texts}\n${core}</script>" page "${page}")
string(REPLACE "<script type=\"module\" src=\"zuro.js\"></script>" "<script type=\"module\">\n${module}</script>" page "${page}")
file(WRITE ${OUTPUT} "${page}")
