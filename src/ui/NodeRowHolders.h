#pragma once
#include <functional>

// The screens that point into the node data's rows (the main dialogue box, a movie's caption box, the
// tutorial) join this list while they live. ClearNode has one hook for letting go of rows; the list
// answers it by telling every holder, in the order they joined.
void AddNodeRowHolder(const void* owner, std::function<void()> release);
void RemoveNodeRowHolder(const void* owner);
