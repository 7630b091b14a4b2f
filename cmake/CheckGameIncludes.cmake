# cmake -DGAME_DIR=<game/> -DRULES_FILE=<game_floors.txt> [-DSEPARATE_FOLDERS=a,b] -P CheckGameIncludes.cmake
#
# Fails when a file in a game/ folder includes a header of a game/ folder that its library does not
# link. RULES_FILE has one line a folder, "folder:allowed,allowed,...", written by game/CMakeLists.txt
# from the libraries' declared dependencies. A folder of game/ without a rule fails too: every folder
# is a library with its place in the order. In the SEPARATE_FOLDERS (the scenes) a file includes no
# header of its own folder but its own: no scene includes another scene.

cmake_minimum_required(VERSION 3.25)

if(NOT GAME_DIR OR NOT RULES_FILE)
  message(FATAL_ERROR "usage: cmake -DGAME_DIR=... -DRULES_FILE=... -P CheckGameIncludes.cmake")
endif()

get_filename_component(GAME_DIR ${GAME_DIR} ABSOLUTE)
file(STRINGS ${RULES_FILE} rules)
set(folders "")
foreach(rule IN LISTS rules)
  if(rule MATCHES "^([a-z_]+):(.*)$")
    set(folder ${CMAKE_MATCH_1})
    string(REPLACE "," ";" allowed_${folder} "${CMAKE_MATCH_2}")
    list(APPEND folders ${folder})
  endif()
endforeach()

string(REPLACE "," ";" separate "${SEPARATE_FOLDERS}")
set(violations 0)
file(GLOB children LIST_DIRECTORIES true RELATIVE ${GAME_DIR} ${GAME_DIR}/*)
foreach(child IN LISTS children)
  if(IS_DIRECTORY ${GAME_DIR}/${child} AND NOT child IN_LIST folders)
    message(NOTICE "game/${child}/ is not a library of game/CMakeLists.txt")
    math(EXPR violations "${violations} + 1")
  endif()
endforeach()

foreach(folder IN LISTS folders)
  file(GLOB files ${GAME_DIR}/${folder}/*.h ${GAME_DIR}/${folder}/*.cpp)
  foreach(path IN LISTS files)
    file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]game/")
    foreach(line IN LISTS includes)
      if(line MATCHES "[\"<]game/([^/\">]+)/([^\">]+)")
        set(target ${CMAKE_MATCH_1})
        set(header ${CMAKE_MATCH_2})
        get_filename_component(own ${path} NAME_WE)
        if(target STREQUAL folder AND folder IN_LIST separate AND NOT header STREQUAL "${own}.h")
          file(RELATIVE_PATH shown ${GAME_DIR} ${path})
          message(NOTICE "game/${shown} includes game/${target}/${header}: "
                         "a file of game/${folder}/ includes no other header of its folder")
          math(EXPR violations "${violations} + 1")
        elseif(NOT target IN_LIST allowed_${folder})
          file(RELATIVE_PATH shown ${GAME_DIR} ${path})
          string(JOIN ", " allowedText ${allowed_${folder}})
          message(NOTICE "game/${shown} includes game/${target}/${header}: "
                         "game/${folder}/ may include only game/{${allowedText}}/")
          math(EXPR violations "${violations} + 1")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) against the order of the game's floors")
endif()
