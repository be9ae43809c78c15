/*
 * Turns a timer's text into its interval and random extra seconds, both left 0 unless the first
 * word is "interval" in any case.
 */
#include "scene/SceneTimer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

void SceneTimer::ParseSpec() {
    interval = 0;
    randomExtra = 0;
    const char* text = spec.c_str();
    text += std::strspn(text, " \t");
    const size_t wordLength = std::strcspn(text, " \t");
    if (wordLength != 8 || strncasecmp(text, "interval", 8) != 0)
        return;
    char* end = nullptr;
    const char* cursor = text + wordLength;
    interval = std::strtof(cursor, &end);
    if (end == cursor)
        return;
    cursor = end;
    randomExtra = std::strtof(cursor, &end);
    // A missing, infinite or negative extra becomes 0: "interval 5 -2" gives 5 and 0.
    if (end == cursor || !std::isfinite(randomExtra) || randomExtra < 0)
        randomExtra = 0;
    if (!std::isfinite(interval))
        interval = 0;
}
