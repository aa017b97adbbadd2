#!/usr/bin/env bash
# Checks the protections of a Release build with Debian's hardening-check, and
# fails when one is missing: check_hardening.sh BUILD_DIR (holding vexlat).
set -euo pipefail
dir=$1
binary="$dir/vexlat"
cxx="${CXX:-c++}"
options=()
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The x86 control-flow note (IBT, SHSTK) survives linking only when every input
# has it. Where the C library's start files lack it (Debian 12's glibc does),
# no program gets the note, however it is compiled; hardening-check then cannot
# see the protection in the binary, so every object of ours must carry it instead.
echo 'int main(void) { return 0; }' >"$scratch/probe.c"
"$cxx" -x c -fcf-protection "$scratch/probe.c" -o "$scratch/probe"
if [ "$(uname -m)" = x86_64 ] && ! readelf -n "$scratch/probe" | grep -q 'x86 feature: IBT, SHSTK'; then
  options+=(--nocfprotection)
  unmarked=$(find "$dir" -path '*.dir/*' -name '*.o' -exec sh -c \
    'readelf -n "$1" | grep -q "x86 feature: IBT, SHSTK" || echo "$1"' _ {} \;)
  if [ -n "$unmarked" ]; then
    echo "built without -fcf-protection:" >&2
    echo "$unmarked" >&2
    exit 1
  fi
  echo " Control flow integrity: yes, in every object (the system's start files drop the note)"
fi

# A crash must leave no core file, which would hold the API key: the program
# lowers its core limit and marks itself not dumpable first thing (Linux).
# The list is read whole first: grep -q ends at its first match, and with
# pipefail the writer's SIGPIPE would make a found call look missing.
imports=$(nm -D --undefined-only "$binary")
for call in setrlimit prctl; do
  if ! grep -qw "$call" <<<"$imports"; then
    echo "no call of $call: a crash could leave a core file" >&2
    exit 1
  fi
done
echo " No core files: yes (setrlimit, prctl)"

status=0
report=$(hardening-check "${options[@]}" "$binary") || status=$?
echo "$report"
[ "$status" -eq 0 ] || exit "$status"

# hardening-check knows only some compilers' stack-clash probe sequences and
# says "unknown" (which passes) for the others, GCC 12's among them. Checked
# here instead: every page-sized step down the stack is probed, and no frame
# of a page or more is taken in one step.
if grep -q 'Stack clash protection: unknown' <<<"$report"; then
  objdump -d --no-show-raw-insn -M intel "$binary" | awk '
    function hex(text,  i, n) {
      n = 0
      for (i = 3; i <= length(text); i++) n = n * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
      return n
    }
    probe_next { if ($0 !~ /or +QWORD PTR \[rsp\],0x0/) { bad = bad "\n" previous }; probe_next = 0 }
    /sub +rsp,0x[0-9a-f]+$/ {
      size = hex(substr($NF, index($NF, ",") + 1))
      if ($NF ~ /,0xffffffff/) next  # a negative step: the frame given back
      if (size == 4096) { probe_next = 1; previous = $0 }
      else if (size > 4096) bad = bad "\n" $0
      else next
      steps++
    }
    END {
      if (bad != "") { print "stack taken without probes:" bad > "/dev/stderr"; exit 1 }
      print " Stack clash protection: yes, " steps " probed page-sized steps down the stack"
    }'
fi
