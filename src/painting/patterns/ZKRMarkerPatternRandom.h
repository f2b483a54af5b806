// The random offsets of the marker pattern's cells: a hash of column, row
// and seed starts a 48-bit linear congruential generator (the rand48
// family), whose draws give the offsets.
#pragma once

#include <cstdint>

namespace ZKR {

class MarkerGridRandom {
public:
    // Starts from a raw 48-bit state (the low 48 bits are kept).
    explicit MarkerGridRandom(uint64_t state) : m_state(state & c_Mask) {}
    // The generator of a cell: the hash taken one step forward.
    static MarkerGridRandom ForCell(int32_t column, int32_t row, uint32_t seed);
    static uint32_t CellHash(int32_t column, int32_t row, uint32_t seed);

    // One 32-bit draw: bits 16 to 47 of the next state, as signed.
    int32_t Next();
    // A double in [0, 1) from two draws (53 bits).
    double NextDouble();

private:
    static constexpr uint64_t c_Mask = (uint64_t(1) << 48) - 1;
    static constexpr uint64_t c_Multiplier = 0x5DEECE66Dull;
    static constexpr uint64_t c_Addend = 0xB;
    uint64_t m_state;
};

}  // namespace ZKR
