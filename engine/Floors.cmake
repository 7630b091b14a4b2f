# The engine's floors, lowest first: each folder is one library, with the floors its headers include
# (PUBLIC) and those only its sources include (PRIVATE). The desktop build makes the libraries from
# this list; every build (the browser's too) checks the includes against it.
#   base -> events, actions -> scene -> ui -> runtime -> backends
# Events and actions are siblings: neither includes the other. A node is what an action changes and
# what a listener goes with (ActionTarget, EventTarget: interfaces of those floors that Node
# implements); nodes reach the engine's services through the scene's SceneContext, which the
# runtime's Engine owns and fills.
gt_engine_floor(base)
gt_engine_floor(events PUBLIC engine_base)
gt_engine_floor(actions PUBLIC engine_base)
gt_engine_floor(scene PUBLIC engine_base engine_events engine_actions)
gt_engine_floor(ui PUBLIC engine_base engine_events engine_actions engine_scene)
gt_engine_floor(runtime PUBLIC engine_base engine_events engine_actions engine_scene engine_ui)
# Each backend (backends/NAME/, a library of its own) implements the runtime's interfaces.
gt_engine_floor_rule(backends PUBLIC engine_base engine_events engine_actions engine_scene engine_ui engine_runtime)
