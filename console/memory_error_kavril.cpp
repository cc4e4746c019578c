// kavril's out-of-memory exit: the message where the cursor stands, any key.
#include "console/input.h"
#include "console/memory_error.h"
#include "console/output.h"

void memory_error() {
    put_text("NOT ENOUGHT MEMORY !");
    anykey();
    dos::exit_program(1);
}
