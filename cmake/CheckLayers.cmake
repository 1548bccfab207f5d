# Fails when a source file under SOURCE_DIR includes a header of a layer it
# may not use. Run by the build (target zav_layer_check) before anything is
# compiled:
#   cmake -DSOURCE_DIR=src -DCORE_SOURCES="a.cpp|b.cpp" -P CheckLayers.cmake
#
# Layers of a file: core (util, model, smf, and the files of other folders
# that zav_core compiles, with their headers), midi, ui, doc, window (one
# folder per window kind: eventlist, settings, sheet, ...), app and cli.
#   core   -> core
#   midi   -> core, midi
#   ui     -> core, ui
#   doc    -> core, ui, doc
#   window -> core, midi, ui, doc, and its own folder
#   app    -> everything
#   cli    -> core, midi, cli
# A core file in a window folder may not include that folder's Qt headers.
# One window header is shared: the list window base eventlist/CListWnd, which
# the time signature window (views) derives from.

cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" core_sources "${CORE_SOURCES}")
set(core_stems "")
foreach(source IN LISTS core_sources)
    file(RELATIVE_PATH relative "${SOURCE_DIR}" "${source}")
    string(REGEX REPLACE "\\.[a-z]+$" "" stem "${relative}")
    list(APPEND core_stems "${stem}")
endforeach()

function(layer_of out stem)
    string(REGEX MATCH "^[^/]+" folder "${stem}")
    if(stem IN_LIST core_stems OR folder MATCHES "^(util|model|smf)$")
        set(${out} core PARENT_SCOPE)
    elseif(folder MATCHES "^(midi|ui|doc|app|cli)$")
        set(${out} ${folder} PARENT_SCOPE)
    else()
        set(${out} window PARENT_SCOPE)
    endif()
endfunction()

set(allowed_core core)
set(allowed_midi core midi)
set(allowed_ui core ui)
set(allowed_doc core ui doc)
set(allowed_window core midi ui doc)
set(allowed_app core midi ui doc window app)
set(allowed_cli core midi cli)

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(violations "")
foreach(file IN LISTS files)
    string(REGEX REPLACE "\\.[a-z]+$" "" stem "${file}")
    string(REGEX MATCH "^[^/]+" folder "${file}")
    layer_of(layer "${stem}")
    file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${line}")
        string(REGEX REPLACE "\\.[a-z]+$" "" header_stem "${header}")
        string(REGEX MATCH "^[^/]+" header_folder "${header}")
        layer_of(header_layer "${header_stem}")
        if(header_folder STREQUAL folder)
            set(ok TRUE)
            if(layer STREQUAL "core" AND NOT header_layer STREQUAL "core")
                set(ok FALSE)
            endif()
        elseif(header_layer IN_LIST allowed_${layer})
            set(ok TRUE)
        elseif(layer STREQUAL "window" AND header_stem STREQUAL "eventlist/CListWnd")
            set(ok TRUE)
        else()
            set(ok FALSE)
        endif()
        if(NOT ok)
            list(APPEND violations "  ${file} (${layer}) includes ${header} (${header_layer})")
        endif()
    endforeach()
endforeach()

if(violations)
    list(JOIN violations "\n" text)
    message(FATAL_ERROR "Includes against the layer rules (see docs/ARCHITECTURE.md):\n${text}")
endif()
