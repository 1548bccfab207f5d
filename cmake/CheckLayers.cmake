# Fails when a source file under SOURCE_DIR includes a header of a folder its
# layer may not use, or when zav_core compiles a file outside the core
# folders. Run by the build (target zav_layer_check) before anything is
# compiled:
#   cmake -DSOURCE_DIR=src -DCORE_SOURCES="a.cpp|b.cpp" -P CheckLayers.cmake
#
# Every folder under SOURCE_DIR belongs to one layer (the first table); a
# folder missing from it fails the check, so a new folder gets its place on
# purpose. A file may include the headers of its own folder and of the
# folders of the layers its layer uses (the second table). A window folder
# never includes another: "window" is not among the layers a window uses.

cmake_minimum_required(VERSION 3.25)

set(folder_layers
    # folder    layer
    util        core
    model       core
    smf         core
    text        core
    layout      core
    edit        core
    roll        core
    recovery    core
    midi        midi
    ui          ui
    doc         doc
    listwnd     listwnd
    eventlist   window
    mididlg     window
    settings    window
    sheet       window
    tools       window
    views       window
    pianoroll   window
    app         app
    cli         cli
)

#   layer       the layers it uses
set(uses_core    core)
set(uses_midi    core midi)
set(uses_ui      core ui)
set(uses_doc     core ui doc)
set(uses_listwnd core ui doc listwnd)
set(uses_window  core midi ui doc listwnd)
set(uses_app     core midi ui doc listwnd window app)
set(uses_cli     core midi cli)

set(folders "")
while(folder_layers)
    list(POP_FRONT folder_layers folder layer)
    set(layer_of_${folder} ${layer})
    list(APPEND folders ${folder})
endwhile()

set(violations "")
function(refuse text)
    set(violations ${violations} "  ${text}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
foreach(file IN LISTS files)
    string(REGEX MATCH "^[^/]+/" folder "${file}")
    string(REGEX REPLACE "/$" "" folder "${folder}")
    if(NOT folder IN_LIST folders)
        refuse("${file} is in no folder of the layer table")
        continue()
    endif()
    set(layer ${layer_of_${folder}})
    file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${line}")
        string(REGEX MATCH "^[^/]+" header_folder "${header}")
        if(header_folder STREQUAL folder)
            continue()
        endif()
        if(NOT header_folder IN_LIST folders)
            refuse("${file} (${layer}) includes ${header} (no layer)")
            continue()
        endif()
        set(header_layer ${layer_of_${header_folder}})
        if(NOT header_layer IN_LIST uses_${layer})
            refuse("${file} (${layer}) includes ${header} (${header_layer})")
        endif()
    endforeach()
endforeach()

string(REPLACE "|" ";" core_sources "${CORE_SOURCES}")
foreach(source IN LISTS core_sources)
    file(RELATIVE_PATH relative "${SOURCE_DIR}" "${source}")
    string(REGEX MATCH "^[^/]+" folder "${relative}")
    if(NOT layer_of_${folder} STREQUAL "core")
        refuse("zav_core compiles ${relative}, which is not in a core folder")
    endif()
endforeach()

if(violations)
    list(JOIN violations "\n" text)
    message(FATAL_ERROR "Against the layer rules (see docs/ARCHITECTURE.md):\n${text}")
endif()
