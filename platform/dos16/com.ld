/* A .COM image with its code and its data in segments of their own (the
 * small memory model): DOS loads the file at offset 0x100 after the PSP,
 * and the code runs there, in the PSP's segment (CS). The data follow the
 * code in the file, on a paragraph boundary; the start points DS, ES and
 * SS at them, so that constants, data, BSS, heap and stack have a whole
 * 64 KiB segment of their own. Offset 0 of the data segment holds nothing
 * (the tail of the code lies there), so that no object has address 0.
 *
 * The startup part comes first: it is what stays in memory while another
 * program runs in this one's place.
 *
 * Symbols given on the command line: IMAGE_BUDGET, the most bytes the file
 * may take (at most 65280, DOS's limit for a .COM), and DATA_BUDGET, the
 * most the data with the BSS may take, so that the heap keeps its room. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The linker names the program and the bytes it is over by. */
MEMORY {
  file (rwx) : ORIGIN = 0x100, LENGTH = IMAGE_BUDGET
  code (rx)  : ORIGIN = 0x100, LENGTH = 0xFF00
  data (rw)  : ORIGIN = 0x10, LENGTH = DATA_BUDGET
}

SECTIONS
{
  .text : {
    KEEP(*(.startup))
    *(.text .text.*)
    . = ALIGN(16);
  } > code AT> file
  .rodata : { *(.rodata .rodata.*) } > data AT> file
  .data : ALIGN_WITH_INPUT { *(.data .data.*) . = ALIGN(4); } > data AT> file
  /* Static constructors would need running before the program starts;
   * the programs have none, and the link fails if one appears. */
  .init_array : ALIGN_WITH_INPUT { KEEP(*(.init_array .init_array.* .ctors .ctors.*)) } > data AT> file
  __bss_start = .;
  .bss (NOLOAD) : { *(.bss .bss.* COMMON) . = ALIGN(16); } > data
  _end = .;
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors*) }
}

/* The data segment, in paragraphs from the PSP's: every data section
 * lies at the same distance from its place in the file. */
__data_paragraphs = (LOADADDR(.rodata) - ADDR(.rodata)) / 16;
ASSERT((LOADADDR(.rodata) - ADDR(.rodata)) % 16 == 0, "the data must start on a paragraph")
ASSERT(LOADADDR(.data) - ADDR(.data) == LOADADDR(.rodata) - ADDR(.rodata), "the data moved against the constants")



ASSERT(SIZEOF(.init_array) == 0, "a static constructor crept in: the DOS programs cannot run it")
ASSERT(LOADADDR(.rodata) >= ADDR(.text) + SIZEOF(.text), "the data must follow the code in the file")
