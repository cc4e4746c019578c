// Replaces itself with the DOS path in argv[1] (drives from the
// environment), as kavril and explorer do; says so when that fails.
#include <signal.h>
#include <unistd.h>

#include <string>

#include "platform/common/drives.h"
#include "platform/dos.h"
#include "platform/host/hand_over.h"
#include "platform/host/terminal.h"

namespace {
void say(const std::string& text) { (void)!::write(1, text.data(), text.size()); }
}  // namespace

namespace dos::host {
void terminal_suspend() { say("suspend\n"); }
void terminal_resume() { say("resume\n"); }
bool terminal_is_plain() { return true; }
bool hand_over_terminal(const std::string&, const sigset_t&) { return false; }  // terminals are not handed over here
void take_back_terminal() {}
}  // namespace dos::host

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    dos::drives::configure_from_environment();
    dos::add_environment("KAVRIL_TEST_MARK=passed on");
    const char* args[] = {argv[1], "one", "two two", nullptr};
    const int result = dos::replace_program(argv[1], args);
    say("failed " + std::to_string(result) + " " + std::to_string(dos::error_code()) + "\n");
    return 3;
}
