#pragma once
#include <cstdint>

// What `steps` additions of term to sum leave, each rounded to a float, as a loop of `sum += term` leaves
// it: how a particle's turn and sway phases add up over the steps of a run. It takes a few additions for
// each binade the sum passes through, however many steps there are.
float AddedUp(float sum, float term, int64_t steps);
