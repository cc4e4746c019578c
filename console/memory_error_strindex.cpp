// strindex's out-of-memory exit: a cleared screen, and an enter key to go.
#include "console/input.h"
#include "console/keys.h"
#include "console/memory_error.h"
#include "console/output.h"

void memory_error() {
    dos::clear_screen();
    put_text("NOT ENOUGHT MEMORY !");
    waitforkey(keys::EXE, keys::ENTER, 0);
    dos::exit_program(1);
}
