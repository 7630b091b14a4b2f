# The game's floors, lowest first: each folder is one library, with the floors its headers include
# (PUBLIC) and those only its sources include (PRIVATE). The desktop build makes the libraries from
# this list; every build (the browser's too) checks the includes against it.
#   core -> content, platform -> ui -> dialogs -> scenes, play -> app (the composition root)
# Scenes and play are siblings: neither includes the other, both ask the navigator (core) to change
# scene.
gt_game_floor(core)
gt_game_floor(content PRIVATE game_core)
gt_game_floor(platform PRIVATE game_core game_content)
gt_game_floor(ui PRIVATE game_core game_platform)
gt_game_floor(dialogs PUBLIC game_ui PRIVATE game_core game_platform)
gt_game_floor(scenes PUBLIC game_ui PRIVATE game_core game_content game_platform game_dialogs)
gt_game_floor(play PUBLIC game_ui game_content PRIVATE game_core game_platform game_dialogs)
gt_game_floor(app PRIVATE game_core game_content game_platform game_ui game_scenes game_play)
