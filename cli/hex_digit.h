// Lower-case hexadecimal, as every escape, bit pattern and colour the tool
// writes spells it.
#pragma once

// The digit of a value's lowest four bits.
constexpr char HexDigit(unsigned value) { return "0123456789abcdef"[value & 15]; }
