// Start of a .COM program built with g++ -m16: DOS loads the image at
// offset 0x100 of one segment (CS = DS = ES = SS) and jumps there.
//
// The start checks for a 386 and a math coprocessor (the compiled code
// needs both), keeps 64 KiB for the program and gives the rest back to DOS
// (so that commands and programs can be run), puts the stack at the top of
// the segment, clears the BSS and calls dos16_start(), which never returns.
//
// Everything here lies at the bottom of the image, below the program code:
// the running of another program in place of this one (dos16_exec with a
// nonzero size to keep) shrinks the program to this part alone.

        .code16
        .section .startup, "awx"
        .globl _start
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

        fninit
        movw    $0x5a5a, .Lfpu_status
        fnstsw  .Lfpu_status
        cmpb    $0, .Lfpu_status
        jne     .Lnofpu

        // The word at PSP:0002 is the first segment past the memory block.
        mov     %cs, %ax
        mov     2, %bx
        sub     %ax, %bx
        cmp     $0x1000, %bx
        jb      .Lnomem
        mov     $0x4a00, %ax
        mov     $0x1000, %bx
        int     $0x21
        jc      .Lnomem

        cli
        movl    $0xfffc, %esp
        sti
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

.Lno386:
        mov     $.Lmsg386, %dx
        jmp     .Lfail
.Lnofpu:
        mov     $.Lmsgfpu, %dx
        jmp     .Lfail
.Lnomem:
        mov     $.Lmsgmem, %dx
.Lfail:
        mov     $0x09, %ah
        int     $0x21
        mov     $0x4c01, %ax
        int     $0x21

// Ctrl-C and Ctrl-Break: carry on (the programs read Ctrl-C as a key).
        .globl dos16_break_handler
dos16_break_handler:
        clc
        iret

// int32 dos16_exec(const char* path, void* parameter_block, uint32 keep)
//
// Runs a program (int 21h, 4B00h). With keep = 0 the program stays as it
// is and gets the child's exit status back (0-255), or -1 - DOS error
// code. With keep = a number of paragraphs, the program first shrinks to
// that many (this startup part and the PSP) and ends with the child's exit
// status when the child ends; if DOS cannot run the child, the program
// grows back to 64 KiB and gets -1 - DOS error code back.
        .globl dos16_exec
dos16_exec:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        movl    %esp, .Lsaved_esp
        mov     %sp, %bp
        mov     20(%bp), %dx
        mov     24(%bp), %bx
        mov     28(%bp), %si
        test    %si, %si
        jz      .Lexec
        cli
        mov     $.Lstub_stack_top, %sp
        sti
        push    %bx
        mov     %si, %bx
        mov     $0x4a00, %ax
        int     $0x21
        pop     %bx
.Lexec:
        mov     %si, .Lkeep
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
        cmpw    $0, .Lkeep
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
        cmpw    $0, .Lkeep
        je      .Lfailed
        mov     $0x4a00, %ax
        mov     $0x1000, %bx
        int     $0x21
        jnc     .Lfailed
        mov     $0x4c01, %ax
        int     $0x21
.Lfailed:
        movzwl  %si, %eax
        notl    %eax
.Lreturn:
        movl    .Lsaved_esp, %esp
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl

// The loader of a .COM image over the running program: copied by
// replace_program to a spot above the image to load, then jumped to with
// BX = the open file, CX = its size, SI = the top of a stack of its own.
// It reads the image to offset 0x100, starts it the way DOS starts a .COM
// (a zero word on top of the stack, SP = FFFEh) and never comes back; a
// failed read ends the program with status 1.
        .globl dos16_com_loader, dos16_com_loader_end
dos16_com_loader:
        cli
        mov     %si, %sp
        sti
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
.Lfpu_status:
        .word   0

// What a shrunk program needs while its child runs: the child's path and
// parameter block, and a small stack.
        .balign 16
        .globl dos16_exec_path, dos16_exec_block
dos16_exec_path:
        .fill   128, 1, 0
dos16_exec_block:
        .fill   16, 1, 0
        .fill   256, 1, 0
.Lstub_stack_top:
        .globl  dos16_startup_end
dos16_startup_end:

        .section .note.GNU-stack, "", @progbits
