#pragma once
#include <cstddef>
#include <cstdint>

#include "core/ProfileRecord.h"

class CObj;
class CPuzzle;

// What the mini-games share. Each mini-game derives from CPuzzle directly; these helpers find its scene
// objects, read their parameters, keep its progress in the profile's 128-byte block and talk to the
// interpreter and the sound output the way every mini-game does.

// A mini-game's saved block, as the profile holds it.
using PuzzleBlock = uint8_t[kPuzzleBlockSize];

// The n-th object (from 0) of the puzzle's owner scene whose default label equals the text, ignoring
// case; null when there is none.
CObj* FindPuzzleObject(const CPuzzle& puzzle, const char* label, int n = 0);
// The first object whose label is the printf pattern filled with the number ("%d_bottle", 3).
CObj* FindNumberedPuzzleObject(const CPuzzle& puzzle, const char* labelPattern, int number);
// The first object of the owner scene whose name (its image's path) is the text once its folders and its
// extension are taken off, ignoring case: "Luggage_1" names "art\\Luggage_1.png" but not "Luggage_10.png".
CObj* FindPuzzleObjectByFileName(const CPuzzle& puzzle, const char* stem);
// The n-th object of the current scene whose name contains the text (or, failing that, whose label
// equals it); null when there is none. Constructors use it: the current scene is the one being entered.
CObj* FindCurrentSceneObject(const char* namePart, int n = 0);

// A named parameter of an object (the key in a label pair's condition, the value its text) as a decimal
// number; a missing key, or a missing object, reads as 0.
int ReadPuzzleParameter(CObj* object, const char* key);

// Reads the command's argument as a whole number (as atoi does: text that is no number reads as 0) and
// tells whether it lies in [first, last]. Arguments come from scene scripts, so a number outside the board
// is refused rather than used as an index.
bool ReadPuzzleArgument(const char* argument, int first, int last, int* value);
// The command word, ignoring case; false for a null command.
bool IsPuzzleCommand(const char* command, const char* word);

// Loads the puzzle's block; false when the puzzle has no block, there is no state, or the block is all
// zeros (no saved state).
bool LoadPuzzleBlock(const CPuzzle& puzzle, PuzzleBlock& block);
// Stores the layout's bytes (the rest of the block zero) unless the puzzle is solved, has no block or
// there is no state.
void SavePuzzleBlock(const CPuzzle& puzzle, const uint8_t* layout, size_t size);

// Bad scene data: logs why the scene cannot hold the game. The game then stays idle (it takes no input,
// runs no model and saves no block), so a board that is not there leaves the player's saved progress alone.
void RefusePuzzleScene(const CPuzzle& puzzle, const char* reason);

// Tweens: a mini-game starts its tweens with no listener. Nothing waits for them (a mini-game that must
// hold the player back runs a "wait" instead), and a report to the main interpreter would complete a
// script's own command of the same verb, a "fade" or "move" of the scene's, long before its time.

// Plays an effect on channel 0, once, without a fade: through the audio manager, or without one through the
// scene's sound hook as the rest of the scene code does.
void PlayPuzzleSound(const char* name);
// Runs a line on the main interpreter, with no "this"; nothing without an interpreter. The line joins the
// queue of the script that sent the mini-game its command, whose "this" is the object that was clicked, so a
// mini-game never hands its pieces to the interpreter: it moves, turns and scales them itself and runs a
// wait as long as the change to hold the player's clicks back.
void RunPuzzleScript(const char* line);
// A script condition list, as the skip tests of the mini-games are written.
bool PuzzleConditionHolds(const char* list);

// Scrambles again while the result is solved, so a fresh game never starts solved. A board that no
// scramble can leave unsolved would loop for ever; after this many rounds it is left as it is.
constexpr int kMaxScrambleRounds = 1000;
template <class Scramble, class IsSolved> void ScrambleUntilUnsolved(Scramble scramble, IsSolved isSolved) {
    int round = 0;
    do
        scramble();
    while (isSolved() && ++round < kMaxScrambleRounds);
}
