// The real entry point: prepares the machine, then runs the program.
#include <fcntl.h>
#include <langinfo.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>

#include <clocale>
#include <cstring>
#include <string>

#include "platform/common/drives.h"
#include "platform/dos.h"
#include "platform/host/hand_over.h"
#include "platform/host/standard_options.h"
#include "platform/host/terminal_control.h"

namespace {

// Descriptors 0 to 2 are open before anything else is: a closed one would be
// taken by the first file or pipe opened, and then read as the keyboard or
// written as the screen. A closed input becomes /dev/null, which is the end
// of input; a closed output a stream that goes nowhere.
bool open_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd) {
            if (opened >= 0) close(opened);
            return false;
        }
    }
    return true;
}

// A UTF-8 character type whatever the locale says, for the library calls that
// look at characters. The terminal's glyphs follow the user's locale itself
// (locale_charset.h), not this choice. Only the character type is taken from
// the environment, so numbers and messages stay as on DOS.
void choose_locale() {
    const char* chosen = std::setlocale(LC_CTYPE, "");
    const auto is_utf8 = [] {
        const char* codeset = nl_langinfo(CODESET);
        return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    };
    if (chosen != nullptr && is_utf8()) return;
    for (const char* fallback : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
        if (std::setlocale(LC_CTYPE, fallback) != nullptr && is_utf8()) return;
}

// The program's own path as DOS gives it in argument 0: its full DOS path.
char own_path[dos::drives::max_host_path + 1];

void use_dos_path_for_argument_0(char** argv) {
    char host_path[dos::drives::max_host_path + 1];
    const ssize_t n = readlink("/proc/self/exe", host_path, sizeof host_path - 1);
    if (n <= 0) return;
    host_path[n] = '\0';
    if (dos::drives::to_dos(std::string(host_path, static_cast<std::size_t>(n)), own_path, sizeof own_path))
        argv[0] = own_path;
}

const char* base_name(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

}  // namespace

int main(int argc, char** argv) {
    if (!open_standard_descriptors()) return 1;
    // Large blocks (a big directory's names, a long list of files) come
    // straight from the system and go back to it when freed. Left to
    // itself the allocator raises this bound after the first such block is
    // freed, and the blocks that follow then stay with the process.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // --help and --version are answered plainly, before the terminal is taken.
    if (const int status = dos::host::answer_standard_option(argc, argv); status >= 0) return status;
    choose_locale();
    dos::drives::configure_from_environment();
    const std::string name = argc > 0 && argv[0] != nullptr ? base_name(argv[0]) : "program";
    if (argc > 0) use_dos_path_for_argument_0(argv);
    if (!dos::host::terminal_start(name.c_str())) return 1;
    dos::host::release_handed_over_signals();
    const int result = program_main(argc, argv);
    dos::exit_program(result);
}
