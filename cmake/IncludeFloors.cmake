# The include check of engine/ and game/ (cmake/check_includes.py), shared by the desktop build and
# the browser build: the floor rules come from engine/Floors.cmake and game/Floors.cmake, the includes
# from what the compiler opens for each unit of the build's compile_commands.json.

set(GT_INCLUDE_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_includes.py)

# gt_floor_rule(TREE FOLDER [PUBLIC lib ...] [PRIVATE lib ...] [FOLDERS more ...]): records the folders
# TREE/FOLDER may include: its own and those of the TREE_x libraries it links (TREE is engine or game).
function(gt_floor_rule tree folder)
  cmake_parse_arguments(F "" "" "PUBLIC;PRIVATE;FOLDERS" ${ARGN})
  set(folders ${folder} ${F_FOLDERS})
  set(allowed ${folders})
  foreach(dep IN LISTS F_PUBLIC F_PRIVATE)
    get_property(depFolders GLOBAL PROPERTY GT_FLOOR_FOLDERS_${dep})
    list(APPEND allowed ${depFolders})
  endforeach()
  set_property(GLOBAL PROPERTY GT_FLOOR_FOLDERS_${tree}_${folder} ${folders})
  foreach(f IN LISTS folders)
    string(JOIN "," allowedText ${allowed})
    set_property(GLOBAL APPEND PROPERTY GT_FLOOR_RULES_${tree} "${f}:${allowedText}")
  endforeach()
endfunction()

# The game's and the engine's own: gt_game_floor_rule(FOLDER ...), gt_engine_floor_rule(FOLDER ...).
function(gt_game_floor_rule)
  gt_floor_rule(game ${ARGV})
endfunction()
function(gt_engine_floor_rule)
  gt_floor_rule(engine ${ARGV})
endfunction()

# gt_add_include_check(NAME ROOT DIR RULES_DIR DIR): writes the recorded rules to DIR/game_floors.txt
# and DIR/engine_floors.txt and adds the target NAME, which checks every unit of engine/ and game/ in
# this build (a stamp keeps it from running again until a file of engine/ or game/ changes).
# GT_INCLUDE_CHECK_ARGS is set in the caller's scope to the script's arguments, for a test that runs the
# check on its own.
function(gt_add_include_check name)
  cmake_parse_arguments(C "" "ROOT;RULES_DIR" "" ${ARGN})
  set(rulesFiles "")
  foreach(tree game engine)
    get_property(rules GLOBAL PROPERTY GT_FLOOR_RULES_${tree})
    if(NOT rules)
      message(FATAL_ERROR "no floors of ${tree}/ recorded before the include check")
    endif()
    string(REPLACE ";" "\n" rulesText "${rules}")
    file(CONFIGURE OUTPUT ${C_RULES_DIR}/${tree}_floors.txt CONTENT "${rulesText}\n")
    list(APPEND rulesFiles ${C_RULES_DIR}/${tree}_floors.txt)
  endforeach()
  file(GLOB_RECURSE watched CONFIGURE_DEPENDS ${C_ROOT}/engine/*.h ${C_ROOT}/engine/*.cpp ${C_ROOT}/game/*.h
       ${C_ROOT}/game/*.cpp)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(args ${GT_INCLUDE_CHECK_SCRIPT} --root ${C_ROOT} --compile-commands ${CMAKE_BINARY_DIR}/compile_commands.json
           --game-rules ${C_RULES_DIR}/game_floors.txt --engine-rules ${C_RULES_DIR}/engine_floors.txt
           --separate scenes --jobs 4)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${Python3_EXECUTABLE} ${args} --cache ${CMAKE_CURRENT_BINARY_DIR}/${name}.cache.json --stamp ${stamp}
    DEPENDS ${watched} ${rulesFiles} ${GT_INCLUDE_CHECK_SCRIPT} ${CMAKE_BINARY_DIR}/compile_commands.json
    COMMENT "Checking that engine/ and game/ include only the floors below them"
    VERBATIM)
  add_custom_target(${name} DEPENDS ${stamp})
  set(GT_INCLUDE_CHECK_ARGS ${Python3_EXECUTABLE} ${args} PARENT_SCOPE)
endfunction()
