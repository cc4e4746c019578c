#!/usr/bin/env bash
# The DOS programs: builds KAVRIL.COM, STRINDEX.COM and EXPLORER.COM on the
# 16-bit DOS backend, prints their sizes, and runs the scenarios of
# tests/dos/scenarios.txt in DOSBox without a screen. Each scenario's
# screens are read from the display (text video memory), compared with the
# simulated machine given the same key file and with the expected screens
# (or matched against an expected pattern), and its exit status as DOS saw
# it is checked. Then the suite tests itself: a one-character change in an
# expected screen, and one in the DOS console's drawing, must each make a
# scenario fail.
#
#   scripts/dos-suite.sh            build, run, compare, test the suite
#   scripts/dos-suite.sh --update   also rewrite tests/dos/expected/*.screen
#                                   from the simulated machine
#
# Without DOSBox the programs are still built, and the suite ends with
# status 0 and the line "not run: DOS suite (DOSBox missing)". When it ran,
# its last line says how many scenarios passed.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
update=0
[ "${1:-}" = "--update" ] && update=1
jobs="${KAVRIL_JOBS:-$(nproc)}"
[ "$jobs" -gt 6 ] && jobs=6

host=build/dos-suite/host
echo "== DOS suite: host tools"
cmake -S . -B "$host" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVRIL_TESTS=ON >/dev/null
tools=(dos_sim_kavril dos_sim_strindex compile_texts k_text_dat)
[ -f explorer/main.cpp ] && tools+=(dos_sim_explorer)
cmake --build "$host" -j"$jobs" --target "${tools[@]}" >/dev/null

# build_dos SOURCE BUILD: the DOS programs of the tree SOURCE into BUILD.
build_dos() {
  cmake -S "$1/dos" -B "$2" -DKAVRIL_TEXT_FILE="$root/$host/bin/K_TEXT.DAT" >/dev/null &&
    cmake --build "$2" -j"$jobs" >"$2/build.log" 2>&1
}

echo "== DOS programs"
mkdir -p build/dos
if ! build_dos . build/dos; then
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

dosbox="${DOSBOX:-dosbox}"  # DOSBOX=name: another emulator binary (or none)
if ! command -v "$dosbox" >/dev/null 2>&1; then
  echo "(scripts/install-deps.sh --tests installs DOSBox)"
  echo "not run: DOS suite (DOSBox missing)"
  exit 0
fi

# ---- The scenarios ----------------------------------------------------------

count="$(sed -n 's/^set(KAVRIL_TEXT_COUNT \([0-9]*\)).*/\1/p' texts/CMakeLists.txt)"
names=() programs=() screens=() compares=() statuses=() folders=() argss=() pendings=()
n=0
while read -r first rest; do
  [ -z "$first" ] || [ "${first:0:1}" = "#" ] && continue
  pending=0
  if [ "$first" = pending ]; then
    pending=1
    read -r first rest <<<"$rest"
  fi
  read -r program screen compare status args <<<"$rest"
  n=$((n + 1))
  folder="$(printf 'T%02d' "$n")"
  names+=("$first") programs+=("$program") screens+=("$screen") compares+=("$compare") statuses+=("$status")
  folders+=("$folder") argss+=("${args//%D/C:\\$folder}") pendings+=("$pending")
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
prepare_free_memory() {  # WORK: the two runs, added to WORK/dosbox/RUN.BAT
  local work=$1 batch="$1/dosbox/RUN.BAT" m keys
  [ -f build/dos/check/FREEMEM.COM ] && [ -f build/dos/dos/EXPLORER.COM ] || return 0
  for m in M1 M2; do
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
}

# prepare WORK COMS INDEX...: the drive C: of the scenarios INDEX... under
# WORK/dosbox and WORK/sim (the same files for both), with a folder per
# scenario, the programs from the folder COMS, and WORK/dosbox/RUN.BAT.
prepare() {
  local work=$1 coms=$2
  shift 2
  rm -rf "$work"
  mkdir -p "$work/dosbox" "$work/sim"
  local raw="$work/K_TEXT.RAW" exit5="$work/EXIT5.EXE"
  "$host/texts/compile_texts" texts/k_text.txt "$raw" "$count" >/dev/null
  # A 37-byte .EXE that ends with status 5 (mov ax,4C05h; int 21h).
  printf 'MZ\x25\x00\x01\x00\x00\x00\x02\x00\x10\x00\xff\xff\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x1c\x00\x00\x00\x00\x00\x00\x00\xb8\x05\x4c\xcd\x21' >"$exit5"
  # The root of C: holds the programs and EXIT5.EXE too, for explorer's
  # scan, and a folder whose listing a scenario shows.
  local side
  for side in dosbox sim; do
    cp "$coms"/*.COM "$exit5" "$work/$side/"
    mkdir -p "$work/$side/LISTME"
    printf 'one\r\n' >"$work/$side/LISTME/ONE.TXT"
    printf 'twenty-two bytes here\r\n' >"$work/$side/LISTME/TWO.TXT"
  done
  local batch="$work/dosbox/RUN.BAT" i folder program
  printf '@echo off\r\n' >"$batch"
  for i in "$@"; do
    folder="${folders[$i]}" program="${programs[$i]}"
    for side in dosbox sim; do
      mkdir -p "$work/$side/$folder"
      cp "$coms"/*.COM build/dos/check/*.COM "$host/bin/K_TEXT.DAT" "$raw" "$exit5" "$work/$side/$folder/"
      cp "tests/dos/keys/${names[$i]}.keys" "$work/$side/$folder/KEYS.TXT"
    done
    [ -f "$coms/$program.COM" ] || [ -f "build/dos/check/$program.COM" ] || continue
    {
      printf 'SET KAVRIL_KEYS=C:\\%s\\KEYS.TXT\r\n' "$folder"
      printf 'SET KAVRIL_DUMP=C:\\%s\\SCREEN.TXT\r\n' "$folder"
      printf 'SET KAVRIL_KEYPOS=00000\r\n'
      if [ "${screens[$i]}" = 80x25 ]; then printf 'SET KAVRIL_SCREEN=\r\n'; else printf 'SET KAVRIL_SCREEN=%s\r\n' "${screens[$i]}"; fi
      printf 'CLS\r\n'
      printf 'C:\\%s\\%s.COM %s\r\n' "$folder" "$program" "${argss[$i]}"
      # The exit status as DOS saw it, as folders L1 .. L10 and L130 (one
      # for each level it reaches; DOSBox's shell cuts a redirected file
      # even when the IF before it is false, so no redirection here).
      local k
      for k in 1 2 3 4 5 6 7 8 9 10 130; do
        printf 'IF ERRORLEVEL %d MD C:\\%s\\L%d\r\n' "$k" "$folder" "$k"
      done
    } >>"$batch"
  done
}

# run_dosbox WORK: RUN.BAT of WORK/dosbox in DOSBox, headless.
run_dosbox() {
  local work=$1
  printf 'ECHO done>C:\\DONE.TXT\r\n' >>"$work/dosbox/RUN.BAT"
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
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 300 \
    "$dosbox" -conf "$work/dosbox.conf" -noconsole -c "mount c $root/$work/dosbox" -c "c:" -c "CALL RUN.BAT" -c exit \
    >"$work/dosbox.log" 2>&1 || true
  [ -f "$work/dosbox/DONE.TXT" ] || echo "DOSBox did not finish the scenarios (see $work/dosbox.log)"
}

# The screens of a run in one file: the kept screens (Knnnnn.TXT, in the
# order of their key numbers) and then the final one (SCREEN.TXT).
collect_screens() {
  local dir=$1 f
  for f in "$dir"/K[0-9][0-9][0-9][0-9][0-9].TXT; do [ -f "$f" ] && cat "$f"; done
  [ -f "$dir/SCREEN.TXT" ] && cat "$dir/SCREEN.TXT"
  return 0
}

# matches PATTERN SCREENS: each line of SCREENS matches the extended regular
# expression on the same line of PATTERN as a whole, and both have as many
# lines; prints the first line that does not.
matches() {
  local pattern_file=$1 screen_file=$2 line=0 pattern shown
  local -a patterns shown_lines
  mapfile -t patterns <"$pattern_file"
  mapfile -t shown_lines <"$screen_file"
  if [ ${#patterns[@]} -ne ${#shown_lines[@]} ]; then
    echo "${#shown_lines[@]} lines, the pattern has ${#patterns[@]}"
    return 1
  fi
  for line in "${!patterns[@]}"; do
    pattern="${patterns[$line]}" shown="${shown_lines[$line]}"
    if ! LC_ALL=C grep -qxE -- "$pattern" <<<"$shown"; then
      echo "line $((line + 1)): \"$shown\" does not match \"$pattern\""
      return 1
    fi
  done
}

# screen_blocks FILE HEIGHT: the blocks of FILE (a heading and HEIGHT rows)
# as files FILE.1, FILE.2, ...; prints their number.
screen_blocks() {
  local file=$1 height=$2 lines
  lines="$(wc -l <"$file")"
  rm -f "$file".[0-9]*
  local b=0 at=1
  while [ "$at" -le "$lines" ]; do
    b=$((b + 1))
    sed -n "${at},$((at + height))p" "$file" >"$file.$b"
    at=$((at + height + 1))
  done
  echo "$b"
}

# check WORK EXPECTED INDEX: the problems of scenario INDEX run under WORK,
# held against the expected files in EXPECTED, into the array `problems`.
check() {
  local work=$1 expected_dir=$2 i=$3
  local name="${names[$i]}" program="${programs[$i]}" folder="${folders[$i]}"
  local dosbox_dir="$work/dosbox/$folder" sim_dir="$work/sim/$folder"
  local height="${screens[$i]#*x}"
  problems=()
  if [ ! -f "build/dos/dos/$program.COM" ] && [ ! -f "build/dos/check/$program.COM" ]; then
    problems+=("$program.COM is not built, so the scenario cannot run")
    return
  fi
  collect_screens "$dosbox_dir" >"$dosbox_dir/ALL.TXT"
  if [ ! -s "$dosbox_dir/ALL.TXT" ]; then
    problems+=("DOSBox wrote no screen")
    return
  fi
  local pattern="$expected_dir/$name.pattern" expected="$expected_dir/$name.screen"
  if [ -f "$pattern" ]; then
    # The screens depend on the real clock or hardware: the DOS run is
    # matched against the pattern only.
    local why
    why="$(matches "$pattern" "$dosbox_dir/ALL.TXT")" || problems+=("the DOS screens do not match $pattern: $why")
  else
    local tool
    tool="$host/bin/dos_sim_$(echo "$program" | tr 'A-Z' 'a-z')"
    if [ -x "$tool" ]; then
      # shellcheck disable=SC2086
      "$tool" --drive "$work/sim" --screen "${screens[$i]}" "$sim_dir/KEYS.TXT" \
        "C:\\$folder\\$program.COM" ${argss[$i]} >"$sim_dir/ALL.TXT" || problems+=("dos_sim failed")
    else
      # No simulated counterpart: the expected screen alone is the reference.
      cp "$dosbox_dir/ALL.TXT" "$sim_dir/ALL.TXT"
    fi
    [ "$update" = 1 ] && [ "$expected_dir" = tests/dos/expected ] && cp "$sim_dir/ALL.TXT" "$expected"
    if ! cmp -s "$dosbox_dir/ALL.TXT" "$sim_dir/ALL.TXT"; then
      problems+=("DOS and the simulated machine differ:
$(diff "$sim_dir/ALL.TXT" "$dosbox_dir/ALL.TXT" | sed 's/^/    /' || true)")
    fi
    if [ ! -f "$expected" ]; then
      problems+=("no $expected (scripts/dos-suite.sh --update writes it)")
    elif ! cmp -s "$expected" "$sim_dir/ALL.TXT"; then
      problems+=("the simulated machine differs from $expected (after a change of texts or screens: check the
  difference, then scripts/dos-suite.sh --update):
$(diff "$expected" "$sim_dir/ALL.TXT" | sed 's/^/    /' || true)")
    fi
  fi
  # Screens kept in one run are kept to show something moving: each must
  # differ from the one before.
  local blocks b
  blocks="$(screen_blocks "$dosbox_dir/ALL.TXT" "$height")"
  for ((b = 2; b < blocks; b++)); do
    if cmp -s <(tail -n +2 "$dosbox_dir/ALL.TXT.$((b - 1))") <(tail -n +2 "$dosbox_dir/ALL.TXT.$b"); then
      problems+=("the screen kept at $(head -n 1 "$dosbox_dir/ALL.TXT.$b" | sed 's/screen at //') is the same as the one before")
    fi
  done
  # Every exit status is checked: the one scenarios.txt gives, else the one
  # the final screen's heading gives (out of keys: 3).
  local ending status wanted="${statuses[$i]}"
  ending="$(head -n 1 "$dosbox_dir/ALL.TXT.$blocks")"
  # The highest level reached (0 for none): 130 is Ctrl-C's.
  status="$(find "$dosbox_dir" -maxdepth 1 -type d -name 'L*' -printf '%f\n' | sed 's/^L//' | sort -n | tail -n 1)"
  status="${status:-0}"
  if [ "$wanted" = - ]; then
    case "$ending" in
      "exit "*) wanted="${ending#exit }" ;;
      "out of keys") wanted=3 ;;
      *) problems+=("the run ended with \"$ending\": scenarios.txt must give the exit status to check") ;;
    esac
  fi
  if [ "$wanted" != - ] && [ "$status" != "$wanted" ]; then
    problems+=("DOS saw exit status $status, not $wanted")
  fi
  local compare="${compares[$i]}" side
  if [ "$compare" != - ]; then
    for side in dosbox sim; do
      cmp -s "$work/$side/$folder/$compare" "$host/bin/K_TEXT.DAT" ||
        problems+=("$side: $compare is not byte for byte the host-built K_TEXT.DAT")
    done
  fi
  return 0
}

work=build/dos-suite/run
echo "== DOS suite: ${#names[@]} scenarios in DOSBox"
prepare "$work" build/dos/dos "${!names[@]}"
prepare_free_memory "$work"
run_dosbox "$work"

passed=0 failed=0 pending_count=0
for i in "${!names[@]}"; do
  name="${names[$i]}"
  check "$work" tests/dos/expected "$i"
  if [ "${pendings[$i]}" = 1 ]; then
    pending_count=$((pending_count + 1))
    if [ ${#problems[@]} -eq 0 ]; then
      echo "pending $name: passes now (drop its \"pending\" in scenarios.txt)"
    else
      echo "pending $name: fails, as expected until its fix is in:"
      printf '  %s\n' "${problems[@]}" | head -n 12
    fi
  elif [ ${#problems[@]} -eq 0 ]; then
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

# ---- The suite's own test -----------------------------------------------------
#
# A scenario must fail when one character of its expected screen is changed,
# and when one character of the DOS console's drawing is changed (the last
# row that changed is no longer drawn, while the console's model of the
# screen stays right). Both run on one scenario, so they cost little.

index_of() {
  local i
  for i in "${!names[@]}"; do [ "${names[$i]}" = "$1" ] && echo "$i" && return; done
  echo "no scenario $1" >&2
  return 1
}
self_failed=0
if [ "$update" = 0 ]; then
  probe="$(index_of kavril_menu_scroll)"
  mutant=build/dos-suite/mutant
  rm -rf "$mutant"
  mkdir -p "$mutant/expected"
  cp tests/dos/expected/* "$mutant/expected/"
  # Row 2 of the final screen, its first character.
  sed -i '3s/^./#/' "$mutant/expected/${names[$probe]}.screen"
  check "$work" "$mutant/expected" "$probe"
  if [ ${#problems[@]} -eq 0 ]; then
    echo "FAIL suite self-test: a changed character in expected/${names[$probe]}.screen went unnoticed"
    self_failed=1
  else
    echo "ok   suite self-test: a changed expected screen fails ${names[$probe]}"
  fi

  mkdir -p "$mutant/src"
  tar --exclude=./build --exclude=./.git -cf - . | tar -xf - -C "$mutant/src"
  drawing="$mutant/src/platform/dos16/console.cpp"
  sed -i 's/for (int row = s.dirty_first; row <= s.dirty_last; ++row)/for (int row = s.dirty_first; row < s.dirty_last; ++row)/' "$drawing"
  if cmp -s "$drawing" platform/dos16/console.cpp; then
    echo "FAIL suite self-test: the drawing change no longer applies to platform/dos16/console.cpp (update it here)"
    self_failed=1
  elif ! build_dos "$mutant/src" "$mutant/build"; then
    echo "FAIL suite self-test: the console with the drawing change does not build ($mutant/build/build.log)"
    self_failed=1
  else
    prepare "$mutant/run" "$mutant/build/dos" "$probe"
    run_dosbox "$mutant/run"
    check "$mutant/run" tests/dos/expected "$probe"
    if [ ${#problems[@]} -eq 0 ]; then
      echo "FAIL suite self-test: a console that leaves a changed row undrawn passed ${names[$probe]}"
      self_failed=1
    else
      echo "ok   suite self-test: a console that leaves a changed row undrawn fails ${names[$probe]}"
    fi
  fi
fi

total=$((passed + failed))
summary="DOS suite: $passed of $total scenarios passed"
[ "$pending_count" -gt 0 ] && summary+=", $pending_count pending (not counted)"
[ "$self_failed" = 1 ] && summary+=", the suite's self-test failed"
echo "$summary"
[ "$failed" -eq 0 ] && [ "$self_failed" = 0 ]
