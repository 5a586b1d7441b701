# The layers of the sources, lowest first. Every library's folder has a rank here; a source or header
# may include files of folders of a lower rank and of its own folder, and of a folder of its own rank
# only when the table allows that sibling. Everything else is refused at configure time. An engine
# (a library without QT) may in addition include no folder of the Qt side, whatever its rank. A
# folder not in the table (e.g. views/pages) belongs to the nearest one that is (views).
#
#   rank  folders                                                      side
#   10    app                                                          Qt    the program's shell
#    9    views  views/left                                            Qt    the grid and left views
#    8    document  updater/ui                                         Qt    the document; Stavlin's dialog
#    7    files/ui tools/ui calclink/ui cloud/ui drawing/ui            Qt    the engines' dialogs
#         adjust/ui update/ui
#    6    drawing                                                      engine
#    5    adjust                                                       engine
#    4    files  tools  updater                                        engine
#    3    model  calclink  cloud  update                               engine
#    2    platform/docview                                             Qt    document/view stand-ins
#    1    platform/ui                                                  Qt    widgets every window uses
#    0    platform                                                     engine
set_property(GLOBAL PROPERTY ONDRAVA_LAYER_FOLDERS "")

# Gives `folders` the rank; QT marks them as the Qt side.
function(ondrava_layer rank)
  cmake_parse_arguments(ARG "QT" "" "FOLDERS" ${ARGN})
  foreach(folder IN LISTS ARG_FOLDERS)
    set_property(GLOBAL APPEND PROPERTY ONDRAVA_LAYER_FOLDERS ${folder})
    set_property(GLOBAL PROPERTY ONDRAVA_RANK_${folder} ${rank})
    set_property(GLOBAL PROPERTY ONDRAVA_QT_${folder} ${ARG_QT})
  endforeach()
endfunction()

# Lets `folder` include the folders `siblings` of its own rank.
function(ondrava_layer_allow folder)
  set_property(GLOBAL APPEND PROPERTY ONDRAVA_ALLOW_${folder} ${ARGN})
endfunction()

ondrava_layer(0 FOLDERS platform)
ondrava_layer(1 QT FOLDERS platform/ui)
ondrava_layer(2 QT FOLDERS platform/docview)
ondrava_layer(3 FOLDERS model calclink cloud update)
ondrava_layer(4 FOLDERS files tools updater)
ondrava_layer(5 FOLDERS adjust)
ondrava_layer(6 FOLDERS drawing)
ondrava_layer(7 QT FOLDERS files/ui tools/ui calclink/ui cloud/ui drawing/ui adjust/ui update/ui)
ondrava_layer(8 QT FOLDERS document updater/ui)
ondrava_layer(9 QT FOLDERS views views/left)
ondrava_layer(10 QT FOLDERS app)

# The layer folder a path ("views/pages/x.h" or a folder) belongs to: the longest folder of the table
# it lies in; empty for none (tests/, outside libraries, system headers).
function(_ondrava_layer_of path out)
  get_property(folders GLOBAL PROPERTY ONDRAVA_LAYER_FOLDERS)
  set(best "")
  string(LENGTH "${best}" best_length)
  foreach(folder IN LISTS folders)
    string(FIND "${path}/" "${folder}/" at)
    string(LENGTH "${folder}" length)
    if(at EQUAL 0 AND length GREATER best_length)
      set(best ${folder})
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# Checks every source and header in the folders of the library's sources against the table, and
# against `forbidden`: folders refused beyond what the ranks refuse. `qt` is false for an engine.
function(_ondrava_check_layer target qt sources forbidden)
  set(folders)
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(folder ${path} DIRECTORY)
    list(APPEND folders ${folder})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  foreach(folder IN LISTS folders)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${folder})
    _ondrava_layer_of(${relative} own)
    if(own STREQUAL "")
      message(FATAL_ERROR "${target}: ${relative}/ has no rank in cmake/ondrava_layers.cmake")
    endif()
    get_property(own_rank GLOBAL PROPERTY ONDRAVA_RANK_${own})
    get_property(allowed GLOBAL PROPERTY ONDRAVA_ALLOW_${own})
    file(GLOB files CONFIGURE_DEPENDS ${folder}/*.h ${folder}/*.cpp)
    foreach(file IN LISTS files)
      file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"]+/")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" included "${line}")
        get_filename_component(included_folder ${included} DIRECTORY)
        get_property(layer GLOBAL PROPERTY ONDRAVA_LAYER_OF_${included_folder})
        if(NOT DEFINED layer OR layer STREQUAL "")
          _ondrava_layer_of(${included_folder} layer)
          set_property(GLOBAL PROPERTY ONDRAVA_LAYER_OF_${included_folder} "${layer}")
        endif()
        if(layer STREQUAL "" OR layer STREQUAL own)
          continue()
        endif()
        get_property(rank GLOBAL PROPERTY ONDRAVA_RANK_${layer})
        get_property(layer_qt GLOBAL PROPERTY ONDRAVA_QT_${layer})
        set(why "")
        if(rank GREATER own_rank)
          set(why "${layer}/ ranks above it (${rank} over ${own_rank})")
        elseif(rank EQUAL own_rank AND NOT layer IN_LIST allowed)
          set(why "${layer}/ is a sibling of rank ${rank} that ${own}/ does not allow")
        elseif(NOT qt AND layer_qt)
          set(why "${target} is an engine and ${layer}/ is of the Qt side")
        elseif(layer IN_LIST forbidden)
          set(why "${target} refuses ${layer}/ beyond its rank")
        endif()
        if(why)
          message(FATAL_ERROR "${file} may not include \"${included}\": ${why}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
