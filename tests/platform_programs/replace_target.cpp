// Started by replace_helper: prints its name, arguments and the entry that
// the helper added to the environment.
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    std::string self = argv[0];
    std::string line = "target " + self.substr(self.rfind('/') + 1);
    for (int i = 1; i < argc; ++i) line += std::string(" [") + argv[i] + "]";
    const char* mark = std::getenv("KAVRIL_TEST_MARK");
    line += std::string(" mark=") + (mark != nullptr ? mark : "(none)") + "\n";
    return ::write(1, line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 1;
}
