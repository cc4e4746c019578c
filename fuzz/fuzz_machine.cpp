/*
 * Carries out the dos:: platform calls on plain variables in this process, so a program's entry
 * function can run repeatedly without a real disk, console or clock. A caller loads the file with
 * reset, starts the program with run, and may then read the outcome through file(). In between,
 * file calls pass through a table of eight handles to one of two strings, the file or its pending
 * rewrite. Exiting the program jumps back into run, which clears the handles and frees the blocks
 * just as after an ordinary return.
 */
#include "fuzz/fuzz_machine.h"

#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "platform/dos.h"
#include "platform/pc_keys.h"

namespace fuzz {
namespace {

std::string disk;         // the file at file_path
std::string replacement;  // a rewrite not yet committed
// At most one rewrite is pending; commit, abandon, reset or the end of a run clears this.
bool has_replacement = false;

struct open_file {
    bool used = false;
    bool is_replacement = false;
    bool writable = false;
    // May lie past the end: a read there gives 0 bytes, a write first fills the gap with zeros.
    std::uint32_t position = 0;
};
open_file handles[8];

int last_error = 0;
std::size_t keys_given = 0;
bool enter_first = true;
// Set only while run is active; it points into run's stack frame.
std::jmp_buf* exit_point = nullptr;
int exit_status = 0;

constexpr std::uint32_t memory_limit = 600 * 1024;
// Never exceeds memory_limit, so the subtractions from the limit cannot wrap.
std::uint32_t memory_used = 0;
struct block {
    void* at;
    std::size_t bytes;
};
std::vector<block> blocks;

bool is_the_file(const char* path) { return strcasecmp(path, file_path) == 0; }

open_file* handle_of(int h) {
    if (h < 0 || h >= 8 || !handles[h].used) {
        last_error = EBADF;
        return nullptr;
    }
    return &handles[h];
}

// Takes the lowest free slot, so the number of a closed handle is soon used again.
int new_handle(bool is_replacement, bool writable) {
    for (int h = 0; h < 8; ++h)
        if (!handles[h].used) {
            handles[h] = {true, is_replacement, writable, 0};
            return h;
        }
    last_error = EMFILE;
    return -1;
}

// Returns a reference, so a write through an ordinary handle changes the disk at once, with no
// commit.
std::string& contents(const open_file& f) { return f.is_replacement ? replacement : disk; }

}  // namespace

void reset(const std::uint8_t* bytes, std::size_t size, bool enter) {
    disk.assign(reinterpret_cast<const char*>(bytes), size);
    replacement.clear();
    has_replacement = false;
    for (auto& h : handles) h = {};
    keys_given = 0;
    enter_first = enter;
}

const std::string& file() { return disk; }

int run(int (*entry)(int, char**), int argc, char** argv) {
    std::jmp_buf here;
    exit_point = &here;
    int status;
    // setjmp gives 0 on the direct call and nonzero after exit_program's longjmp. The status
    // travels in exit_status because longjmp turns a value of 0 into 1.
    if (setjmp(here) == 0) status = entry(argc, argv);
    else status = exit_status;
    exit_point = nullptr;
    // Pointers the program kept from zalloc dangle from here on, so its globals must be reset
    // before another run.
    for (auto& b : blocks) std::free(b.at);
    blocks.clear();
    memory_used = 0;
    for (auto& h : handles) h = {};
    has_replacement = false;
    return status;
}

}  // namespace fuzz

namespace dos {

using namespace fuzz;

std::atomic<bool> detail::key_hint{true};
bool detail::confirm_key_waiting() { return true; }

// Counts from reset, not from run: 1000 keys are served and the 1001st request exits with status
// 99. When Enter comes first, odd counts give Enter and even ones Esc; otherwise the two swap.
key_code wait_key() {
    // A run never waits long: after many keys the program is ended.
    if (++keys_given > 1000) exit_program(99);
    const bool first_of_pair = keys_given % 2 == 1;
    return first_of_pair == enter_first ? pc::enter : pc::esc;
}

void console_write(stream, const char*, std::size_t) {}
void console_flush() {}
void clear_screen() {}
void go_to(int, int) {}
void clear_to_end_of_line() {}
void cursor_off() {}
text_info read_text_info() { return {1, 1, 21, 8, 7, 7, 3, 8, 21, 1, 1}; }

// The pattern is compared as a whole path, without wildcards, so there is one match at most and
// find_next has nothing to add.
int find_first(const char* pattern, find_record& record, std::uint8_t) {
    if (!is_the_file(pattern)) {
        last_error = ENOENT;
        return -1;
    }
    record = {};
    record.attrib = FA_ARCH;
    record.size = static_cast<std::uint32_t>(disk.size());
    std::strcpy(record.name, "K_TEXT.DAT");
    return 0;
}

int find_next(find_record&) {
    last_error = ENOENT;
    return -1;
}

int file_open(const char* path, open_mode mode) {
    if (!is_the_file(path)) {
        last_error = ENOENT;
        return -1;
    }
    if (mode == open_mode::read_write_truncate) disk.clear();
    return new_handle(false, mode != open_mode::read_only);
}

int file_seek(int handle, std::uint32_t offset) {
    open_file* f = handle_of(handle);
    if (f == nullptr) return -1;
    f->position = offset;
    return 0;
}

std::int32_t file_read(int handle, void* buffer, std::uint32_t count) {
    open_file* f = handle_of(handle);
    if (f == nullptr) return -1;
    const std::string& c = contents(*f);
    // Also keeps the subtraction below from wrapping. With 10 bytes and position 8, a request for
    // 4 returns 2, and the next returns 0.
    if (f->position >= c.size()) return 0;
    const std::size_t n = std::min<std::size_t>(count, c.size() - f->position);
    std::memcpy(buffer, c.data() + f->position, n);
    f->position += static_cast<std::uint32_t>(n);
    return static_cast<std::int32_t>(n);
}

std::int32_t file_write(int handle, const void* buffer, std::uint32_t count) {
    open_file* f = handle_of(handle);
    if (f == nullptr) return -1;
    if (!f->writable) {
        last_error = EBADF;
        return -1;
    }
    std::string& c = contents(*f);
    // The string must grow before the copy. Writing 3 bytes at position 12 of a 10-byte file makes
    // it 15 long, with bytes 10 and 11 zero.
    if (c.size() < f->position + count) c.resize(f->position + count);
    std::memcpy(c.data() + f->position, buffer, count);
    f->position += count;
    return static_cast<std::int32_t>(count);
}

int file_close(int handle) {
    open_file* f = handle_of(handle);
    if (f == nullptr) return -1;
    f->used = false;
    return 0;
}

int file_create_replacement(const char* path) {
    if (!is_the_file(path) || has_replacement) {
        last_error = ENOENT;
        return -1;
    }
    replacement.clear();
    has_replacement = true;
    return new_handle(true, true);
}

int file_create_replacement_of(int handle, const char* path) {
    const int replacement_handle = file_create_replacement(path);
    // The old handle is closed only once the new one exists, so a failure leaves it usable; both
    // need a slot for a moment.
    if (replacement_handle >= 0) file_close(handle);
    return replacement_handle;
}

void file_mend_rewrite(const char*) {}

int file_commit_replacement(int handle) {
    open_file* f = handle_of(handle);
    if (f == nullptr || !f->is_replacement) return -1;
    f->used = false;
    // The disk changes only here, in one step; a run that ends earlier leaves the old file in
    // place.
    disk = replacement;
    has_replacement = false;
    return 0;
}

int file_abandon_replacement(int handle) {
    open_file* f = handle_of(handle);
    if (f == nullptr) return -1;
    f->used = false;
    has_replacement = false;
    return 0;
}

// Success does not clear the code, so it has meaning only right after a failed call.
int error_code() { return last_error; }
const char* error_message(int code) { return std::strerror(code); }

int replace_program(const char*, const char* const[]) { return -1; }
int run_command(const char*) { return -1; }
int add_environment(const char*) { return -1; }
int current_directory(char* buffer, std::size_t size) {
    // "C:\" needs three characters and the terminating NUL.
    if (size < 4) return -1;
    std::strcpy(buffer, "C:\\");
    return 0;
}

void exit_program(int status) {
    // Stored before the jump, since run reads it on arrival.
    exit_status = status;
    if (exit_point == nullptr) std::abort();
    std::longjmp(*exit_point, 1);
}

void get_date(date& d) { d = {2026, 22, 12}; }
void get_time(time& t) { t = {30, 14, 0, 0}; }
void set_date(const date&) {}
void set_time(const time&) {}
std::uint8_t port_in(std::uint16_t) { return 0xFF; }
void port_out(std::uint16_t, std::uint8_t) {}
std::uint8_t peek_byte(std::uint16_t, std::uint16_t) { return 0; }
void poke_byte(std::uint16_t, std::uint16_t, std::uint8_t) {}

void* zalloc(std::size_t bytes) {
    // Compared with what is left rather than by adding, so a huge request cannot wrap. With 600000
    // bytes used, 14400 still fit and 14401 do not.
    if (bytes == 0 || bytes > memory_limit - memory_used) return nullptr;
    void* at = std::calloc(1, bytes);
    if (at == nullptr) return nullptr;
    blocks.push_back({at, bytes});
    memory_used += static_cast<std::uint32_t>(bytes);
    return at;
}

// A pointer that is not in the list, null included, is ignored.
void zfree(void* at) {
    for (auto b = blocks.begin(); b != blocks.end(); ++b)
        if (b->at == at) {
            memory_used -= static_cast<std::uint32_t>(b->bytes);
            std::free(at);
            blocks.erase(b);
            return;
        }
}

std::uint32_t free_memory() { return memory_limit - memory_used; }
std::uint64_t free_memory_bytes() { return free_memory(); }
void randomize() {}
int random_below(int) { return 0; }
void delay_ms(unsigned) {}

}  // namespace dos
