// The few floating-point functions the programs may call, on the x87.
extern "C" {

long double sqrtl(long double x) {
    asm("fsqrt" : "+t"(x));
    return x;
}
double sqrt(double x) { return static_cast<double>(sqrtl(x)); }

long double fabsl(long double x) { return x < 0 ? -x : x; }
double fabs(double x) { return x < 0 ? -x : x; }

// The remainder with the sign of x, exact (fprem repeats until done).
long double fmodl(long double x, long double y) {
    unsigned short status;
    do asm("fprem\n\tfnstsw %1" : "+t"(x), "=a"(status) : "u"(y));
    while (status & 0x0400);
    return x;
}
double fmod(double x, double y) { return static_cast<double>(fmodl(x, y)); }

namespace {
// Rounds with the x87 rounding control set to `mode` (0x0400 down, 0x0800 up).
long double round_with(long double x, unsigned short mode) {
    unsigned short saved, changed;
    asm volatile("fnstcw %0" : "=m"(saved));
    changed = static_cast<unsigned short>((saved & ~0x0C00) | mode);
    asm volatile("fldcw %0" : : "m"(changed));
    asm("frndint" : "+t"(x));
    asm volatile("fldcw %0" : : "m"(saved));
    return x;
}
}  // namespace

long double floorl(long double x) { return round_with(x, 0x0400); }
long double truncl(long double x) { return round_with(x, 0x0C00); }
double trunc(double x) { return static_cast<double>(truncl(x)); }
long double ceill(long double x) { return round_with(x, 0x0800); }
double floor(double x) { return static_cast<double>(floorl(x)); }
double ceil(double x) { return static_cast<double>(ceill(x)); }

}  // extern "C"
