/*
 * Turns what stat() reports about a host entry into the values DOS stores in a directory entry.
 * attributes() takes the kind and name bits from kind_attributes() and adds read-only from the
 * permission checks. Times and sizes that do not fit the DOS fields are clamped, not refused.
 */
#include "host_attributes.h"

#include <unistd.h>

#include <vector>

#include "platform/dos.h"

namespace dos::host_attributes {

bool mode_denies_write(const struct stat& info) {
    const uid_t uid = ::geteuid();
    // The first class that matches decides alone: with mode 0464 the owner is denied although the
    // group may write.
    if (uid == info.st_uid) return (info.st_mode & S_IWUSR) == 0;
    bool in_group = ::getegid() == info.st_gid;
    if (!in_group) {
        // A size of 0 only asks for the number of supplementary groups, which sizes the vector.
        const int count = ::getgroups(0, nullptr);
        if (count > 0) {
            std::vector<gid_t> groups(static_cast<std::size_t>(count));
            const int got = ::getgroups(count, groups.data());
            for (int i = 0; i < got && !in_group; ++i) in_group = groups[static_cast<std::size_t>(i)] == info.st_gid;
        }
    }
    if (in_group) return (info.st_mode & S_IWGRP) == 0;
    return (info.st_mode & S_IWOTH) == 0;
}

std::uint8_t kind_attributes(mode_t mode, const std::string& host_name) {
    std::uint8_t attrib = 0;
    if (S_ISDIR(mode)) attrib |= FA_DIREC;
    else if (S_ISREG(mode)) attrib |= FA_ARCH;
    else attrib |= FA_SYSTEM;
    if (!host_name.empty() && host_name[0] == '.' && host_name != "." && host_name != "..") attrib |= FA_HIDDEN;
    return attrib;
}

std::uint8_t attributes(const std::string& host_path, const std::string& host_name, const struct stat& info) {
    std::uint8_t attrib = kind_attributes(info.st_mode, host_name);
    // access() adds what the mode bits cannot show, such as a file system mounted read-only.
    if (mode_denies_write(info) || ::access(host_path.c_str(), W_OK) != 0) attrib |= FA_RDONLY;
    return attrib;
}

void pack_time(std::time_t when, std::uint16_t& time, std::uint16_t& date) {
    std::tm local{};
    if (::localtime_r(&when, &local) == nullptr || local.tm_year < 80) {
        time = 0;
        date = (1 << 5) | 1;  // 1980-01-01
        return;
    }
    // tm_year counts from 1900, so 207 is 2107, the last year that fits seven bits counted from
    // 1980.
    if (local.tm_year > 207) {
        time = static_cast<std::uint16_t>(23 << 11 | 59 << 5 | 29);
        date = static_cast<std::uint16_t>(127 << 9 | 12 << 5 | 31);
        return;
    }
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second
    // Seconds are kept in steps of two: 13:45:31 packs as 13, 45 and 15, giving 0x6DAF.
    time = static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | second / 2);
    date = static_cast<std::uint16_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
}

std::uint32_t size_of(const struct stat& info) {
    if (S_ISDIR(info.st_mode) || info.st_size < 0) return 0;
    const auto size = static_cast<unsigned long long>(info.st_size);
    return size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
}

}  // namespace dos::host_attributes
