#pragma once
#include <string>

// One timed script of a scene ('SKIP' entry): runs every interval plus a random extra seconds.
struct SceneTimer {
    float interval = 0; // 0 never fires
    float randomExtra = 0;
    float timeLeft = 0;
    std::string spec;
    std::string script;

    // Reads "interval a b" from the timer text; another first word leaves the interval 0, a missing number 0.
    void ParseSpec();
};
