#!/usr/bin/env bash
# check-8086-start.sh PROGRAM.elf PROGRAM.COM
#
# The start of a DOS program, up to its verdict on the processor and the
# message that refuses an older one (the symbol dos16_8086_end), must run
# on an 8086: an 8086 or 286 that met a 386 instruction there would never
# show the message. Disassembles that part of the .COM as 8086 code and
# fails on anything an 8086 does not have: the 0Fh opcodes (near
# conditional jumps, movzx, ...), the operand and address size prefixes
# 66h/67h, FS and GS (64h/65h), the 186's additions (pusha, push imm,
# imul imm, ins/outs, bound, shifts by an immediate, enter, leave) and
# bytes that do not decode.
set -euo pipefail
elf=$1 com=$2
end_symbol=$(nm "$elf" | awk '$3 == "dos16_8086_end" { print $1 }')
if [ -z "$end_symbol" ]; then
  echo "$elf: no symbol dos16_8086_end" >&2
  exit 1
fi
# The image is loaded at offset 100h; the file starts there.
end=$((0x$end_symbol - 0x100))
listing=$(objdump -b binary -m i8086 -D --stop-address="$end" "$com")
problems=$(awk -F'\t' '
  # Instruction lines: "   offset:<TAB>bytes<TAB>mnemonic"; a long
  # instruction continues on a line with bytes alone.
  /^ *[0-9a-f]+:\t/ && NF >= 3 {
    n = split($2, b, " ")
    i = 1
    # Prefixes an 8086 has: segment overrides, lock, rep.
    while (i <= n && b[i] ~ /^(26|2e|36|3e|f0|f2|f3)$/) i++
    op = b[i]
    if ($3 ~ /\(bad\)/ || op ~ /^(0f|6[0-9a-f]|c0|c1|c8|c9)$/) print $0
  }' <<<"$listing")
if [ -n "$problems" ]; then
  echo "$(basename "$com"): the start up to the processor check uses instructions an 8086 does not have:"
  echo "$problems"
  exit 1
fi
echo "$(basename "$com"): the start up to the processor check ($end bytes) is 8086 code"
