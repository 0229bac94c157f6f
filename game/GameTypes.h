#pragma once
// Registration of the game's component types in the field registry, which scene and template
// loading, instantiation and UI bindings need before any scene of the game is loaded.

namespace game {

// Registers every component type of the game under its class name (without namespace).
// Safe to call more than once: a type registered before keeps its first registration.
void register_game_types();

}  // namespace game
