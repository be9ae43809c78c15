#pragma once
#include <cstdint>
#include <vector>

// The saved block of a grid puzzle: every piece at (x, y) but those moved ({index, x, y}), in index order,
// then the count and the indices of the pieces placed in the grid.
inline std::vector<uint8_t> PileBlock(int pieceCount, int x, int y,
                                      const std::vector<std::vector<int>>& moved,
                                      const std::vector<int>& placed) {
    std::vector<uint8_t> block;
    for (int i = 0; i < pieceCount; ++i) {
        int ix = x, iy = y;
        for (const std::vector<int>& piece : moved)
            if (piece[0] == i)
                ix = piece[1], iy = piece[2];
        block.insert(block.end(), {uint8_t(i), uint8_t(ix), uint8_t(ix >> 8), uint8_t(iy), uint8_t(iy >> 8)});
    }
    block.push_back(uint8_t(placed.size()));
    block.insert(block.end(), placed.begin(), placed.end());
    return block;
}
