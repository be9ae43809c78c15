#pragma once

// The loops that work on many values at once: which a caller asks for, and which the processor runs.
// Every choice gives the same results; tests compare them.
enum class Lanes {
    Widest, // AVX-512 where the processor has it (with its 64-bit products), else AVX2, else one
    Avx2,   // AVX2 where the processor has it, else one
    One,    // one value at a time
};

// Whether the loops of a choice run here (each asked of the processor once).
bool RunsAvx512(Lanes lanes);
bool RunsAvx2(Lanes lanes);
