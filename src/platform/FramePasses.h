#pragma once

// The passes of a presented frame that belong to the game above the presentation, defined by the top level
// (app/App.cpp): the presentation calls them, and a build without them does not link.

// One frame's drawing, between the begin and end of the pass into the off-screen target.
void AppRender();
// Every singleton releases its device resources before a reset, and restores them after it, in the
// same order. Both are safe to repeat, since a failed reset is retried on the next frame.
void AppOnLostDevice();
void AppOnResetDevice();
