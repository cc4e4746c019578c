// 128-bit integers for the number tools' tests: exact arithmetic to hold
// the 64-bit tools against, and their decimal text.
#pragma once

#include <string>

__extension__ typedef __int128 i128;
__extension__ typedef unsigned __int128 u128;

inline std::string decimal(i128 v) {
    if (v == 0) return "0";
    const bool negative = v < 0;
    u128 m = negative ? static_cast<u128>(-v) : static_cast<u128>(v);
    std::string s;
    for (; m != 0; m /= 10) s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    return negative ? "-" + s : s;
}
