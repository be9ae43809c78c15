#pragma once

// Connects the scenes' full-screen movie hooks, the interpreter's skip-button test and the "pause" /
// "resume" movie verbs to the movie player and the video objects; the top level calls it when the video
// manager is created and disconnects when it is deleted.
void ConnectMovieHooks();
void DisconnectMovieHooks();
