// FREEMEM.COM: the largest block of memory DOS has free, in paragraphs,
// shown and written to a file of the program's name with ".TXT" (FREEMEM.TXT
// beside FREEMEM.COM), for the DOS suite to compare the memory a program
// gets when explorer runs it after a start of its own and after kavril
// handed over to it.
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
    char* dot = std::strrchr(path, '.');
    if (dot == nullptr || std::strchr(dot, '\\') != nullptr) return 1;
    std::strcpy(dot, ".TXT");
    const int h = dos::file_create_replacement(path);
    if (h < 0) return 1;
    dos::file_write(h, line, static_cast<std::uint32_t>(std::strlen(line)));
    return dos::file_commit_replacement(h) == 0 ? 0 : 1;
}
