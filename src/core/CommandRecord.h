#pragma once

// One queued script command: the verb and up to eight words, each a fixed NUL-terminated field.
// A word that was not given is an empty string.
struct CommandRecord {
    char verb[64];
    char param1[256];
    char param2[64];
    char param3[64];
    char param4[64];
    char param5[64];
    char param6[64];
    char param7[64];
    char param8[64];
};
