#pragma once

class CPuzzle;

// The game's overlays by their overlay word (the first word of a scene's overlay spec), matched without
// regard to case and as written ("%d" is not filled in). Null for a word that names none of them, which
// the engine's own factory then gets.
CPuzzle* CreateAppPuzzle(const char* word);
