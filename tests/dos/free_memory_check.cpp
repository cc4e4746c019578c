// FREEMEM.COM: the largest block of memory DOS has free, in paragraphs,
// shown and added as a line to FREEMEM.TXT beside the program, for the DOS
// suite to compare the memory a program gets when explorer runs it after
// a start of its own and after kavril handed over to it.
#include <cstdio>
#include <cstring>

#include "console/output.h"
#include "platform/dos.h"
#include "platform/dos16/bios.h"

int program_main(int, char** argv) {
    // More than DOS can give: the call fails and names the largest block.
    dos16::regs r;
    r.ax = 0x4800;
    r.bx = 0xFFFF;
    dos16::int21(r);
    const unsigned paragraphs = dos16::lo(r.bx);
    char line[16];
    std::snprintf(line, sizeof line, "%u\r\n", paragraphs);
    print("largest free block: %u paragraphs\n", paragraphs);

    char path[128];
    std::strcpy(path, argv[0]);
    char* name = std::strrchr(path, '\\');
    std::strcpy(name == nullptr ? path : name + 1, "FREEMEM.TXT");
    int h = dos::file_open(path, dos::open_mode::read_write);
    if (h < 0) h = dos::file_open(path, dos::open_mode::read_write_truncate);
    if (h < 0) return 1;
    dos::find_record found{};
    if (dos::find_first(path, found, 0x27) == 0) dos::file_seek(h, found.size);
    dos::file_write(h, line, static_cast<std::uint32_t>(std::strlen(line)));
    dos::file_close(h);
    return 0;
}
