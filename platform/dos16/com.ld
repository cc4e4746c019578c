/* A .COM image: one flat segment, loaded at offset 0x100 after the PSP.
 * The startup part comes first (it is what stays in memory while another
 * program runs in this one's place), then code, constants and data; the
 * BSS, the heap and the stack follow up to the end of the 64 KiB segment.
 *
 * Symbols given on the command line: IMAGE_BUDGET, the most the image with
 * its BSS may take, so that the heap and the stack keep their room. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The linker names the program and the bytes it is over by. */
MEMORY { image (rwx) : ORIGIN = 0x100, LENGTH = IMAGE_BUDGET }

SECTIONS
{
  .text 0x100 : {
    KEEP(*(.startup))
    *(.text .text.*)
  } > image
  .rodata : { *(.rodata .rodata.*) } > image
  .data : { *(.data .data.*) } > image
  /* Static constructors would need running before the program starts;
   * the programs have none, and the link fails if one appears. */
  .init_array : { KEEP(*(.init_array .init_array.* .ctors .ctors.*)) } > image
  __bss_start = .;
  .bss : { *(.bss .bss.* COMMON) . = ALIGN(16); } > image
  _end = .;
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors*) }
}

ASSERT(SIZEOF(.init_array) == 0, "a static constructor crept in: the DOS programs cannot run it")
