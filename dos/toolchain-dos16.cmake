# Cross-compiling for 16-bit DOS with the host's own g++: -m16 makes 32-bit
# code that runs in real mode (386 and up), linked into .COM images by
# platform/dos16/com.ld (code and data in segments of their own, whose
# addresses overlap: hence no check of overlapping sections). There is no C library to link against: the DOS
# build brings its own (platform/dos16/libc).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# -mtune=generic: the instructions stay the 386's (-march), but the choice
# among them is the smaller one here than under the 386's own tuning (about
# 300 bytes less in KAVRIL.COM).
set(dos16_flags "-m16 -march=i386 -mtune=generic -ffreestanding -fno-pie -fno-asynchronous-unwind-tables -fno-unwind-tables -ffunction-sections -fdata-sections -fno-stack-protector -mpreferred-stack-boundary=2")
# -mregparm=3: the first three arguments in registers, which makes the code
# smaller; everything of the DOS build (its C library included) is compiled
# so, and the assembly routines say that they take theirs on the stack.
# -flto: the whole program optimised at the link, which shares and inlines
# code across files (about 3 KB less in KAVRIL.COM); -fno-jump-tables:
# switches as compares, smaller here than tables of 32-bit addresses;
# -fmerge-all-constants: local constant arrays and the arrays behind brace
# lists of constants (the arguments of many texts) are kept once among the
# constants instead of being built on the stack at each call (about 300
# bytes); nothing here compares the addresses of two such constants.
set(CMAKE_CXX_FLAGS_INIT "${dos16_flags} -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-math-errno -mregparm=3 -flto -fno-jump-tables -fmerge-all-constants")
set(CMAKE_ASM_FLAGS_INIT "-m16 -march=i386")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -static -no-pie -Wl,--gc-sections -Wl,--build-id=none -Wl,--no-warn-rwx-segments -Wl,--no-check-sections")
