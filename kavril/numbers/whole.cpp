#include "kavril/numbers/whole.h"

namespace numbers {

char* decimal_text(whole w, char (&out)[decimal_size]) {
    char reversed[decimal_size];
    int count = 0;
    std::uint64_t rest = w.magnitude;
    do {
        reversed[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    int n = 0;
    if (w.negative) out[n++] = '-';
    while (count > 0) out[n++] = reversed[--count];
    out[n] = '\0';
    return out;
}

}  // namespace numbers
