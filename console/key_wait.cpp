/*
 * Both waits call console_flush() before each wait_key(); waitforkey() reads and drops other keys
 * until one matches.
 */
#include "console/input.h"

dos::key_code waitforkey(dos::key_code k0, dos::key_code k1, dos::key_code k2) {
    for (;;) {
        dos::console_flush();
        const dos::key_code k = dos::wait_key();
        if (k == k0 || k == k1 || k == k2) return k;
    }
}

dos::key_code anykey() {
    dos::console_flush();
    return dos::wait_key();
}
