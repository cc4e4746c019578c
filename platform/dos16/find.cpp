// find_first / find_next through DOS. DOS keeps a search's state in the
// disk transfer area; each search in progress keeps its copy of that state
// in a slot of its own, so that searches can nest (a search left unfinished
// keeps its slot until the least recently used slot is taken again).
#include <cstring>

#include "platform/dos.h"
#include "platform/dos16/bios.h"
#include "platform/common/last_error.h"
#include "platform/dos16/machine.h"

namespace dos16 {
namespace {

constexpr int search_slots = 8;
constexpr std::size_t state_size = 21;

struct dta {
    std::uint8_t state[state_size];
    std::uint8_t attrib;
    std::uint8_t time[2];
    std::uint8_t date[2];
    std::uint8_t size[4];
    char name[13];
};
static_assert(sizeof(dta) == 43);

struct slot {
    std::uint32_t id = 0;  // 0 while free
    std::uint32_t last_use = 0;
    std::uint8_t state[state_size] = {};
};

slot slots[search_slots];
std::uint32_t generation = 0;
std::uint32_t use_counter = 0;
dta area;

void use_area() {
    regs r;
    r.ax = 0x1A00;
    r.dx = address(&area);
    int21(r);
}

void fill(dos::find_record& record) {
    record.attrib = area.attrib;
    record.time = static_cast<std::uint16_t>(area.time[0] | area.time[1] << 8);
    record.date = static_cast<std::uint16_t>(area.date[0] | area.date[1] << 8);
    record.size = static_cast<std::uint32_t>(area.size[0] | area.size[1] << 8 | area.size[2] << 16 |
                                             static_cast<std::uint32_t>(area.size[3]) << 24);
    std::memcpy(record.name, area.name, sizeof record.name);
    record.name[12] = 0;
}

slot* slot_of(std::uint32_t id) {
    if (id == 0) return nullptr;
    slot& s = slots[(id - 1) % search_slots];
    return s.id == id ? &s : nullptr;
}

}  // namespace
}  // namespace dos16

namespace dos {

using namespace dos16;

int find_first(const char* pattern, find_record& record, std::uint8_t attrib) {
    int chosen = 0;
    for (int i = 0; i < search_slots; ++i) {
        if (slots[i].id == 0) {
            chosen = i;
            break;
        }
        if (slots[i].last_use < slots[chosen].last_use) chosen = i;
    }
    slot& s = slots[chosen];
    s.id = 0;
    record.search = 0;
    use_area();
    regs r;
    r.ax = 0x4E00;
    r.cx = attrib;
    r.dx = address(pattern);
    if (dos_fails(r)) return -1;
    ++generation;
    s.id = generation * search_slots + static_cast<std::uint32_t>(chosen) + 1;
    s.last_use = ++use_counter;
    std::memcpy(s.state, area.state, state_size);
    record.search = s.id;
    fill(record);
    return 0;
}

// DOS fills the whole record at no extra cost.
int find_first_name(const char* pattern, find_record& record, std::uint8_t attrib) {
    return find_first(pattern, record, attrib);
}

int find_next(find_record& record) {
    slot* s = slot_of(record.search);
    if (s == nullptr) {
        set_errno(detail::no_more_files);
        return -1;
    }
    s->last_use = ++use_counter;
    use_area();
    std::memcpy(area.state, s->state, state_size);
    regs r;
    r.ax = 0x4F00;
    if (int21(r)) {
        // The end of the matches has its own message, as on the host.
        const int error = lo(r.ax);
        if (error == 18) set_errno(detail::no_more_files);
        else set_error(error);
        s->id = 0;
        record.search = 0;
        return -1;
    }
    std::memcpy(s->state, area.state, state_size);
    fill(record);
    return 0;
}

}  // namespace dos
