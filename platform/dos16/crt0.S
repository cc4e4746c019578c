// Start of a .COM program built with g++ -m16: DOS loads the image at
// offset 0x100 of the PSP's segment and jumps there with CS = DS = ES = SS.
// The code stays in that segment; the data, the heap and the stack get a
// segment of their own right after the code (see com.ld).
//
// The start checks for a 386 and a math coprocessor (the compiled code
// needs both), keeps the code and 64 KiB of data for the program and gives
// the rest back to DOS (so that commands and programs can be run), puts
// the stack at the top of the data segment, clears the BSS and calls
// dos16_start(), which never returns.
//
// Everything here lies at the bottom of the image: the running of another
// program in place of this one (dos16_exec with a nonzero size to keep)
// shrinks the program to this part alone, which therefore keeps its own
// variables in the code segment (reached with CS:).

// (The preprocessor knows "i386" as a macro: the .arch below needs the word.)
#undef i386
        .code16
        .section .startup, "awx"
        .globl _start
// Up to the verdict on the processor and its message, only 8086
// instructions: the processors refused must be able to run this part.
// (.arch i8086 makes the assembler keep to them, turning a conditional
// jump that is too far into a short jump over a near one.)
        .arch   i8086
_start:
        // 8086 and 80186: flag bits 12-15 cannot be cleared; 80286 in real
        // mode: they cannot be set.
        pushf
        pop     %ax
        mov     %ax, %cx
        and     $0x0fff, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        and     $0xf000, %ax
        cmp     $0xf000, %ax
        je      .Lno386
        or      $0xf000, %cx
        push    %cx
        popf
        pushf
        pop     %ax
        and     $0xf000, %ax
        jz      .Lno386
        and     $0x0fff, %cx
        push    %cx
        popf
        jmp     .Lis386
.Lno386:
        mov     $.Lmsg386, %dx
.Lfail:
        // DS = CS still: the messages are here.
        mov     $0x09, %ah
        int     $0x21
        mov     $0x4c01, %ax
        int     $0x21
// From here on a 386 is known to run the program.
        .globl  dos16_8086_end
dos16_8086_end:
        .arch   i386
        .arch   .387
.Lis386:
        fninit
        movw    $0x5a5a, %cs:.Lfpu_status
        fnstsw  %cs:.Lfpu_status
        cmpb    $0, %cs:.Lfpu_status
        jne     .Lnofpu

        // The block: the code's paragraphs and 64 KiB of data. The word at
        // PSP:0002 is the first segment past the memory DOS gave.
        mov     $__data_paragraphs + 0x1000, %dx
        mov     %cs, %ax
        mov     2, %bx
        sub     %ax, %bx
        cmp     %dx, %bx
        jb      .Lnomem
        mov     %dx, %bx
        mov     $0x4a00, %ax
        int     $0x21
        jc      .Lnomem

        mov     %cs, %ax
        add     $__data_paragraphs, %ax
        mov     %ax, %cs:.Ldata_segment
        cli
        mov     %ax, %ss
        movl    $0xfffc, %esp
        sti
        mov     %ax, %ds
        mov     %ax, %es
        cld
        mov     $__bss_start, %di
        mov     $_end, %cx
        sub     %di, %cx
        xor     %al, %al
        rep stosb
        xorl    %eax, %eax
        xorl    %ebx, %ebx
        xorl    %ecx, %ecx
        xorl    %edx, %edx
        xorl    %esi, %esi
        xorl    %edi, %edi
        xorl    %ebp, %ebp
        calll   dos16_start
        hlt

.Lnofpu:
        mov     $.Lmsgfpu, %dx
        jmp     .Lfail
.Lnomem:
        mov     $.Lmsgmem, %dx
        jmp     .Lfail

// bool dos16_interrupt(regs* r, uint32 vector)
// bool dos16_interrupt_es(regs* r, uint32 vector, uint32 es)
//
// A software interrupt with the registers of *r (AX, BX, CX, DX, SI, DI)
// going in and coming back; the result is the carry flag. One routine for
// every call of DOS and the BIOS keeps the program small. The arguments
// come in registers (EAX, EDX, ECX), as the C++ code passes them. EBP is
// saved around the interrupt: some BIOSes do not keep BP.
        .globl dos16_interrupt, dos16_interrupt_es
dos16_interrupt_es:
        pushw   %es
        mov     %cx, %es
        calll   dos16_interrupt
        popw    %es
        retl
dos16_interrupt:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        movb    %dl, %cs:.Lvector
        jmp     1f                      // the written byte is fetched anew
1:      pushl   %eax
        movl    %eax, %ebp
        movl    4(%ebp), %ebx
        movl    8(%ebp), %ecx
        movl    12(%ebp), %edx
        movl    16(%ebp), %esi
        movl    20(%ebp), %edi
        movl    (%ebp), %eax
        .byte   0xCD                    // int imm8
.Lvector:
        .byte   0x21
        popl    %ebp
        movl    %eax, (%ebp)
        movl    %ebx, 4(%ebp)
        movl    %ecx, 8(%ebp)
        movl    %edx, 12(%ebp)
        movl    %esi, 16(%ebp)
        movl    %edi, 20(%ebp)
        setc    %al
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl

// Ctrl-C and Ctrl-Break: carry on; the programs read them as keys (and
// end on them, except at kavril's DOS prompt).
        .globl dos16_break_handler
dos16_break_handler:
        clc
        iret

// int32 dos16_exec(const char* path, void* parameter_block, uint32 keep)
//
// Runs a program (int 21h, 4B00h). With keep = 0 the program stays as it
// is and gets the child's exit status back (0-255), or -1 - DOS error
// code. With keep = a number of paragraphs, the path and the parameter
// block are copied here, the program shrinks to that many paragraphs (this
// startup part and the PSP) and ends with the child's exit status when the
// child ends; if DOS cannot run the child, the program grows back and gets
// -1 - DOS error code back.
        .globl dos16_exec
dos16_exec:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        movl    %esp, %cs:.Lsaved_esp
        mov     %sp, %bp
        mov     20(%bp), %dx
        mov     24(%bp), %bx
        mov     28(%bp), %ax
        mov     %ax, %cs:.Lkeep
        test    %ax, %ax
        jz      .Lexec
        // Path and parameter block into this part, which stays.
        mov     %cs, %ax
        mov     %ax, %es
        cld
        mov     %dx, %si
        mov     $.Lexec_path, %di
        mov     $128, %cx
        rep movsb
        mov     %bx, %si
        mov     $.Lexec_block, %di
        mov     $14, %cx
        rep movsb
        cli
        mov     %ax, %ss
        mov     $.Lstub_stack_top, %sp
        sti
        mov     %ax, %ds
        mov     %cs:.Lkeep, %bx
        mov     $0x4a00, %ax
        int     $0x21
        mov     $.Lexec_path, %dx
        mov     $.Lexec_block, %bx
.Lexec:
        mov     $0x4b00, %ax
        int     $0x21
        // DOS 2 keeps neither SS:SP nor DS; none of these moves touch CF.
        cli
        mov     %cs, %cx
        mov     %cx, %ss
        mov     %cx, %ds
        mov     %cx, %es
        mov     $.Lstub_stack_top, %sp
        sti
        jc      .Lexec_failed
        cmpw    $0, %cs:.Lkeep
        je      .Lstatus
        mov     $0x4d00, %ax
        int     $0x21
        mov     $0x4c, %ah
        int     $0x21
.Lstatus:
        mov     $0x4d00, %ax
        int     $0x21
        movzbl  %al, %eax
        jmp     .Lreturn
.Lexec_failed:
        mov     %ax, %si
        cmpw    $0, %cs:.Lkeep
        je      .Lfailed
        mov     $0x4a00, %ax
        mov     $__data_paragraphs + 0x1000, %bx
        int     $0x21
        jnc     .Lfailed
        mov     $0x4c01, %ax
        int     $0x21
.Lfailed:
        movzwl  %si, %eax
        notl    %eax
.Lreturn:
        cli
        mov     %cs:.Ldata_segment, %cx
        mov     %cx, %ss
        movl    %cs:.Lsaved_esp, %esp
        sti
        mov     %cx, %ds
        mov     %cx, %es
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl

// void dos16_load_over(uint32 handle, uint32 size, uint32 spot)
//
// Copies the loader below to `spot` of the PSP's segment (above the image
// to load, below 64 KiB) and runs it there; never returns.
        .globl dos16_load_over
dos16_load_over:
        mov     %sp, %bp
        mov     4(%bp), %bx
        mov     8(%bp), %dx
        mov     12(%bp), %di
        push    %di
        mov     %cs, %ax
        mov     %ax, %ds
        mov     %ax, %es
        cld
        mov     $dos16_com_loader, %si
        mov     $dos16_com_loader_end - dos16_com_loader, %cx
        rep movsb
        mov     %di, %si
        add     $256, %si
        and     $0xfffe, %si
        mov     %dx, %cx
        pop     %ax
        jmp     *%ax

// The loader of a .COM image over the running program, run from a copy
// above the image to load with BX = the open file, CX = its size, SI =
// the top of a stack of its own.
// It reads the image to offset 0x100, starts it the way DOS starts a .COM
// (all segments the PSP's, a zero word on top of the stack, SP = FFFEh)
// and never comes back; a failed read ends the program with status 1.
        .globl dos16_com_loader, dos16_com_loader_end
dos16_com_loader:
        mov     %cs, %ax
        cli
        mov     %ax, %ss
        mov     %si, %sp
        sti
        mov     %ax, %ds
        mov     %ax, %es
        mov     $0x3f00, %ax
        mov     $0x100, %dx
        push    %cx
        int     $0x21
        pop     %cx
        jc      1f
        cmp     %cx, %ax
        jne     1f
        mov     $0x3e00, %ax
        int     $0x21
        mov     $0x1a00, %ax
        mov     $0x80, %dx
        int     $0x21
        xor     %ax, %ax
        xor     %bx, %bx
        mov     $0xff, %cx
        cli
        mov     $0xfffe, %sp
        sti
        push    %ax
        push    $0x100
        ret
1:      mov     $0x4c01, %ax
        int     $0x21
dos16_com_loader_end:

.Lmsg386:
        .ascii  "This program needs a 386 or later.\r\n$"
.Lmsgfpu:
        .ascii  "This program needs a math coprocessor.\r\n$"
.Lmsgmem:
        .ascii  "Not enough memory.\r\n$"
        .balign 4
.Lsaved_esp:
        .long   0
.Lkeep:
        .word   0
.Ldata_segment:
        .word   0
.Lfpu_status:
        .word   0

// What a shrunk program needs while its child runs: the child's path and
// parameter block, and a small stack.
        .balign 16
.Lexec_path:
        .fill   128, 1, 0
.Lexec_block:
        .fill   16, 1, 0
        .fill   256, 1, 0
.Lstub_stack_top:
        .globl  dos16_startup_end
dos16_startup_end:

        .section .note.GNU-stack, "", @progbits
