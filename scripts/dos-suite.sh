#!/usr/bin/env bash
# The DOS programs: builds KAVRIL.COM, STRINDEX.COM (and EXPLORER.COM once
# explorer has sources) on the 16-bit DOS backend, prints their sizes, and
# runs the scenarios of tests/dos/scenarios.txt in DOSBox without a screen,
# each compared with the simulated machine given the same keys.
#
#   scripts/dos-suite.sh            build, run, compare
#   scripts/dos-suite.sh --update   also rewrite tests/dos/expected/ from
#                                   the simulated machine
#
# Without DOSBox the programs are still built; the suite says it was
# skipped and ends with status 0.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
update=0
[ "${1:-}" = "--update" ] && update=1
jobs="$(nproc)"
[ "$jobs" -gt 6 ] && jobs=6

host=build/dos-suite/host
echo "== DOS suite: host tools"
cmake -S . -B "$host" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVRIL_TESTS=ON >/dev/null
tools=(dos_sim_kavril dos_sim_strindex compile_texts k_text_dat)
[ -f explorer/main.cpp ] && tools+=(dos_sim_explorer)
cmake --build "$host" -j"$jobs" --target "${tools[@]}" >/dev/null

echo "== DOS programs"
cmake -S dos -B build/dos -DKAVRIL_TEXT_FILE="$root/$host/bin/K_TEXT.DAT" >/dev/null
if ! cmake --build build/dos -j"$jobs" >build/dos/build.log 2>&1; then
  grep -E 'error|budget|constructor' build/dos/build.log || tail -n 30 build/dos/build.log
  echo "DOS build failed (build/dos/build.log)"
  exit 1
fi
grep -E '\.COM: ' build/dos/build.log
# The checks of the programs that need no DOS (the 8086 start).
if ! ctest --test-dir build/dos --output-on-failure >build/dos/ctest.log 2>&1; then
  cat build/dos/ctest.log
  echo "DOS build checks failed (build/dos/ctest.log)"
  exit 1
fi

if ! command -v dosbox >/dev/null 2>&1; then
  echo "== DOS suite skipped: DOSBox is not installed (scripts/install-deps.sh --tests installs it)"
  exit 0
fi

# Two copies of the same drive C:, one for DOSBox and one for the
# simulated machine, with a folder per scenario.
work=build/dos-suite/run
rm -rf "$work"
mkdir -p "$work/dosbox" "$work/sim"
count="$(sed -n 's/^set(KAVRIL_TEXT_COUNT \([0-9]*\)).*/\1/p' texts/CMakeLists.txt)"
raw="$work/K_TEXT.RAW"
"$host/texts/compile_texts" texts/k_text.txt "$raw" "$count" >/dev/null
# A 37-byte .EXE that ends with status 5 (mov ax,4C05h; int 21h).
exit5="$work/EXIT5.EXE"
printf 'MZ\x25\x00\x01\x00\x00\x00\x02\x00\x10\x00\xff\xff\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x1c\x00\x00\x00\x00\x00\x00\x00\xb8\x05\x4c\xcd\x21' >"$exit5"

# The root of C: holds the programs and EXIT5.EXE too, for explorer's scan.
for side in dosbox sim; do
  cp build/dos/dos/*.COM "$exit5" "$work/$side/"
done
batch="$work/dosbox/RUN.BAT"
printf '@echo off\r\n' >"$batch"

names=() programs=() screens=() compares=() statuses=() folders=() argss=()
n=0
while read -r name program screen compare status args; do
  [ -z "$name" ] || [ "${name:0:1}" = "#" ] && continue
  n=$((n + 1))
  folder="$(printf 'T%02d' "$n")"
  args="${args//%D/C:\\$folder}"
  names+=("$name") programs+=("$program") screens+=("$screen") compares+=("$compare") statuses+=("$status")
  folders+=("$folder") argss+=("$args")
  for side in dosbox sim; do
    mkdir -p "$work/$side/$folder"
    cp build/dos/dos/*.COM build/dos/check/*.COM "$host/bin/K_TEXT.DAT" "$raw" "$exit5" "$work/$side/$folder/"
    cp "tests/dos/keys/$name.keys" "$work/$side/$folder/KEYS.TXT"
  done
  [ -f "build/dos/dos/$program.COM" ] || [ -f "build/dos/check/$program.COM" ] || continue
  {
    printf 'SET KAVRIL_KEYS=C:\\%s\\KEYS.TXT\r\n' "$folder"
    printf 'SET KAVRIL_DUMP=C:\\%s\\SCREEN.TXT\r\n' "$folder"
    printf 'SET KAVRIL_KEYPOS=00000\r\n'
    if [ "$screen" = 80x25 ]; then printf 'SET KAVRIL_SCREEN=\r\n'; else printf 'SET KAVRIL_SCREEN=%s\r\n' "$screen"; fi
    printf 'C:\\%s\\%s.COM %s\r\n' "$folder" "$program" "$args"
    # The exit status as DOS saw it, as folders L1 .. L10 (one for each
    # level it reaches; DOSBox's shell cuts a redirected file even when the
    # IF before it is false, so no redirection here).
    for k in 1 2 3 4 5 6 7 8 9 10; do
      printf 'IF ERRORLEVEL %d MD C:\\%s\\L%d\r\n' "$k" "$folder" "$k"
    done
  } >>"$batch"
done <tests/dos/scenarios.txt
# Free memory after a hand-over: FREEMEM.COM (the largest free block),
# made an .EXE so that explorer runs it as it runs any .EXE, from its
# shrunk startup part, run from explorer's list once with explorer started
# alone (C:\M1) and once after kavril handed over to it with menu key B
# (C:\M2). The hand-over must leave at least the memory of a start of its
# own. The list shows the root of C:, where the check lies only for these
# runs (after the scenarios), under a name for each (FREEM1.EXE, writing
# FREEM1.TXT), so that row A of the list is it.
com_as_exe() {  # IN.COM OUT.EXE: started as DOS starts a .COM (CS = SS = the PSP, IP = 100h)
  local size=$(( $(stat -c %s "$1") + 32 ))
  local header=(0x5A4D $((size % 512)) $(((size + 511) / 512)) 0 2 0x1000 0xFFFF 0xFFF0 0xFFFE 0 0x100 0xFFF0 0x1C 0 0 0)
  local w
  for w in "${header[@]}"; do
    printf "\\x$(printf %02x $((w & 255)))\\x$(printf %02x $((w >> 8)))"
  done >"$2"
  cat "$1" >>"$2"
}
free_memory_runs=(M1 M2)
if [ -f build/dos/check/FREEMEM.COM ] && [ -f build/dos/dos/EXPLORER.COM ]; then
  for m in "${free_memory_runs[@]}"; do
    mkdir -p "$work/dosbox/$m"
    cp build/dos/dos/KAVRIL.COM build/dos/dos/EXPLORER.COM "$host/bin/K_TEXT.DAT" "$work/dosbox/$m/"
    com_as_exe build/dos/check/FREEMEM.COM "$work/dosbox/$m/FREE$m.EXE"
    # F2, alpha mode off (F9), the check's name as the pattern, then row A
    # and a key to run it; kavril gets B first.
    keys="3C00 4300 \"free${m,,}.exe\" 1C0D 1E41 1C0D"
    [ "$m" = M2 ] && keys="3042 $keys"
    printf '%s\n' "$keys" >"$work/dosbox/$m/KEYS.TXT"
    {
      printf 'COPY C:\\%s\\FREE%s.EXE C:\\\r\n' "$m" "$m"
      printf 'SET KAVRIL_KEYS=C:\\%s\\KEYS.TXT\r\nSET KAVRIL_DUMP=\r\nSET KAVRIL_KEYPOS=00000\r\nSET KAVRIL_SCREEN=\r\n' "$m"
      if [ "$m" = M1 ]; then
        printf 'C:\\M1\\EXPLORER.COM C:\\M1\\KAVRIL.COM CC\r\n'
      else
        printf 'C:\\M2\\KAVRIL.COM 0 nosplash\r\n'
      fi
      printf 'DEL C:\\FREE%s.EXE\r\n' "$m"
    } >>"$batch"
  done
fi
printf 'ECHO done>C:\\DONE.TXT\r\n' >>"$batch"

cat >"$work/dosbox.conf" <<'EOF'
[sdl]
output=surface
[cpu]
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[midi]
mpu401=none
EOF

echo "== DOS suite: ${#names[@]} scenarios in DOSBox"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 300 \
  dosbox -conf "$work/dosbox.conf" -noconsole -c "mount c $root/$work/dosbox" -c "c:" -c "CALL RUN.BAT" -c exit \
  >"$work/dosbox.log" 2>&1 || true
[ -f "$work/dosbox/DONE.TXT" ] || echo "DOSBox did not finish the scenarios (see $work/dosbox.log)"

passed=0 failed=0
for i in "${!names[@]}"; do
  name="${names[$i]}" program="${programs[$i]}" folder="${folders[$i]}"
  if [ ! -f "build/dos/dos/$program.COM" ] && [ ! -f "build/dos/check/$program.COM" ]; then
    echo "skip $name: $program.COM is not built"
    continue
  fi
  tool="$host/bin/dos_sim_$(echo "$program" | tr 'A-Z' 'a-z')"
  expected="tests/dos/expected/$name.screen"
  problems=()
  if [ -x "$tool" ]; then
    # shellcheck disable=SC2086
    "$tool" --drive "$work/sim" --screen "${screens[$i]}" "$work/sim/$folder/KEYS.TXT" \
      "C:\\$folder\\$program.COM" ${argss[$i]} >"$work/sim/$folder/SCREEN.TXT"
  else
    # No simulated counterpart: the expected screen alone is the reference.
    cp "$work/dosbox/$folder/SCREEN.TXT" "$work/sim/$folder/SCREEN.TXT" 2>/dev/null || true
  fi
  [ "$update" = 1 ] && cp "$work/sim/$folder/SCREEN.TXT" "$expected"
  if [ ! -f "$work/dosbox/$folder/SCREEN.TXT" ]; then
    problems+=("DOSBox wrote no screen")
  elif ! cmp -s "$work/dosbox/$folder/SCREEN.TXT" "$work/sim/$folder/SCREEN.TXT"; then
    problems+=("DOS and the simulated machine differ:
$(diff "$work/sim/$folder/SCREEN.TXT" "$work/dosbox/$folder/SCREEN.TXT" | sed 's/^/    /' || true)")
  fi
  if [ ! -f "$expected" ]; then
    problems+=("no $expected (scripts/dos-suite.sh --update writes it)")
  elif ! cmp -s "$expected" "$work/sim/$folder/SCREEN.TXT"; then
    problems+=("the simulated machine differs from $expected (after a change of texts or screens: check the
  difference, then scripts/dos-suite.sh --update):
$(diff "$expected" "$work/sim/$folder/SCREEN.TXT" | sed 's/^/    /' || true)")
  fi
  status="$(find "$work/dosbox/$folder" -maxdepth 1 -type d -name 'L*' | wc -l)"
  wanted="${statuses[$i]}"
  if [ "$wanted" = - ]; then
    wanted="$(sed -n '1s/^exit \([0-9]*\)$/\1/p' "$work/sim/$folder/SCREEN.TXT" 2>/dev/null || true)"
  fi
  if [ -n "$wanted" ] && [ "$status" != "$wanted" ]; then
    problems+=("DOS saw exit status ${status:-none}, not $wanted")
  fi
  compare="${compares[$i]}"
  if [ "$compare" != - ]; then
    for side in dosbox sim; do
      cmp -s "$work/$side/$folder/$compare" "$host/bin/K_TEXT.DAT" ||
        problems+=("$side: $compare is not byte for byte the host-built K_TEXT.DAT")
    done
  fi
  if [ ${#problems[@]} -eq 0 ]; then
    echo "ok   $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name"
    printf '  %s\n' "${problems[@]}"
    failed=$((failed + 1))
  fi
done
if [ -f "$work/dosbox/M1/KEYS.TXT" ]; then
  alone="$(tr -d '\r' <"$work/dosbox/FREEM1.TXT" 2>/dev/null || true)"
  handed="$(tr -d '\r' <"$work/dosbox/FREEM2.TXT" 2>/dev/null || true)"
  if [ -n "$alone" ] && [ -n "$handed" ] && [ "$handed" -ge "$alone" ]; then
    echo "ok   free_memory_after_hand_over ($alone paragraphs alone, $handed after kavril)"
    passed=$((passed + 1))
  else
    echo "FAIL free_memory_after_hand_over: a program run from explorer had ${alone:-no figure} paragraphs free" \
      "with explorer started alone, ${handed:-no figure} after kavril handed over to explorer"
    failed=$((failed + 1))
  fi
fi
# A DOS program must not touch memory it does not own: DOSBox logs every
# access outside its memory.
if grep -q 'Illegal \(read\|write\)' "$work/dosbox.log"; then
  echo "FAIL memory: DOSBox saw accesses outside memory ($work/dosbox.log):"
  grep 'Illegal \(read\|write\)' "$work/dosbox.log" | sort | uniq -c | head -n 5 | sed 's/^/    /'
  failed=$((failed + 1))
fi
echo "DOS suite: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
