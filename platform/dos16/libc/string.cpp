// The C library's memory and string functions for the DOS build (the
// compiler emits calls to the first four on its own).
#include <cstddef>

extern "C" {

void* memcpy(void* to, const void* from, std::size_t n) {
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    // The direction flag must be clear for an upward copy, and memmove relies on that order. The
    // instruction stores through ES, which must address the same data as DS. It also uses up d, s
    // and n, hence the return of `to`.
    asm volatile("cld\n\trep movsb" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
    return to;
}

void* memmove(void* to, const void* from, std::size_t n) {
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    // An upward copy is right unless the destination starts inside the source. With to = from + 1
    // and n = 3 it would overwrite from[1] before reading it, so the loop below goes from the last
    // byte down.
    if (d <= s || d >= s + n) return memcpy(to, from, n);
    while (n-- > 0) d[n] = s[n];
    return to;
}

void* memset(void* to, int value, std::size_t n) {
    auto* d = static_cast<unsigned char*>(to);
    // Only the low byte of value, in AL, is stored.
    asm volatile("cld\n\trep stosb" : "+D"(d), "+c"(n) : "a"(value) : "memory");
    return to;
}

int memcmp(const void* a, const void* b, std::size_t n) {
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    for (std::size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    return 0;
}

void* memchr(const void* s, int c, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(s);
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] == static_cast<unsigned char>(c)) return const_cast<unsigned char*>(p + i);
    return nullptr;
}

std::size_t strlen(const char* s) {
    std::size_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

int strcmp(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // Compared as unsigned bytes, so characters from 0x80 up sort after ASCII even where char
        // is signed.
        const auto x = static_cast<unsigned char>(*a);
        const auto y = static_cast<unsigned char>(*b);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

int strncmp(const char* a, const char* b, std::size_t n) {
    for (; n > 0; --n, ++a, ++b) {
        const auto x = static_cast<unsigned char>(*a);
        const auto y = static_cast<unsigned char>(*b);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
    return 0;
}

char* strchr(const char* s, int c) {
    for (;; ++s) {
        // Tested before the end of the string, so that looking for 0 finds the terminator.
        if (*s == static_cast<char>(c)) return const_cast<char*>(s);
        if (*s == 0) return nullptr;
    }
}

char* strrchr(const char* s, int c) {
    const char* last = nullptr;
    for (;; ++s) {
        if (*s == static_cast<char>(c)) last = s;
        if (*s == 0) return const_cast<char*>(last);
    }
}

char* strcpy(char* to, const char* from) {
    char* d = to;
    while ((*d++ = *from++) != 0) {
    }
    return to;
}

char* strncpy(char* to, const char* from, std::size_t n) {
    std::size_t i = 0;
    for (; i < n && from[i] != 0; ++i) to[i] = from[i];
    // Fills the rest with zeros: "abc" with n = 5 gets two. With n = 3 there is no terminator at
    // all.
    for (; i < n; ++i) to[i] = 0;
    return to;
}

char* strcat(char* to, const char* from) {
    strcpy(to + strlen(to), from);
    return to;
}

// ASCII letters only; codes above 0x7F come back unchanged.
int toupper(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
int tolower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
int isdigit(int c) { return c >= '0' && c <= '9'; }
int isupper(int c) { return c >= 'A' && c <= 'Z'; }
int islower(int c) { return c >= 'a' && c <= 'z'; }
int isalpha(int c) { return isupper(c) || islower(c); }
int isalnum(int c) { return isalpha(c) || isdigit(c); }
int isxdigit(int c) { return isdigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int isspace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
int isprint(int c) { return c >= 0x20 && c < 0x7F; }

int abs(int v) { return v < 0 ? -v : v; }
long labs(long v) { return v < 0 ? -v : v; }

// Shell sort: small, in place, no recursion.
void qsort(void* base, std::size_t count, std::size_t size, int (*compare)(const void*, const void*)) {
    // The gap halves down to 1, and that last pass is a plain insertion sort: 5 elements take gaps
    // 2 and 1. With 0 or 1 elements the gap starts at 0 and nothing is compared. Equal elements
    // are not swapped with each other, but passes with a wider gap can still change their order.
    auto* b = static_cast<unsigned char*>(base);
    for (std::size_t gap = count / 2; gap > 0; gap /= 2)
        for (std::size_t i = gap; i < count; ++i)
            for (std::size_t j = i; j >= gap && compare(b + (j - gap) * size, b + j * size) > 0; j -= gap)
                for (std::size_t k = 0; k < size; ++k) {
                    // Swapping byte by byte works for any element size and needs no buffer.
                    const unsigned char t = b[(j - gap) * size + k];
                    b[(j - gap) * size + k] = b[j * size + k];
                    b[j * size + k] = t;
                }
}

}  // extern "C"
