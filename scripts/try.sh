#!/usr/bin/env bash
# Builds vexlat against the local sandbox service and runs it in a demo project folder.
# The first run walks through the setup wizard; the next run (or `bash scripts/try.sh`
# again) pulls the translations into the folder layout of the chosen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
source scripts/deps.sh
vexlat_ensure_packages build

# A fixed port of its own, apart from the tests' one.
port="${VEXLAT_TRY_PORT:-27640}"
build=build/try
demo=$repo/demo

echo "Building vexlat in $build (a first build takes a few minutes; later ones rebuild what changed)"
build_log=$(mktemp)
state=$(mktemp -d)
sandbox_pid=""
cleanup() {
  if [ -n "$sandbox_pid" ]; then
    kill "$sandbox_pid" 2>/dev/null || true
    wait "$sandbox_pid" 2>/dev/null || true
  fi
  rm -rf "$state" "$build_log"
}
trap cleanup EXIT

# The build's progress from Ninja's "[done/total]" lines: one line updated in
# place on a terminal, a line every tenth elsewhere. Its whole log is shown only
# when it fails.
show_progress() {
  local line tenth shown=-1 in_place=""
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$build_log"
    [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
    tenth=$((BASH_REMATCH[1] * 10 / BASH_REMATCH[2]))
    if [ -t 1 ]; then
      printf '\r  step %s of %s' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
      in_place=1
    elif [ "$tenth" -ne "$shown" ]; then
      echo "  step ${BASH_REMATCH[1]} of ${BASH_REMATCH[2]}"
      shown=$tenth
    fi
  done
  if [ -n "$in_place" ]; then echo; fi
}

echo "  configuring"
if ! { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLAT_TESTS=OFF \
         -DVEXLAT_BASE_URL="https://localhost:${port}/api" &&
       cmake --build "$build" -j "$(nproc)"; } 2>&1 | show_progress; then
  cat "$build_log" >&2
  echo "The build failed." >&2
  exit 1
fi

# The sandbox prints its CA file, address and demo key, then READY; it logs nothing else.
/usr/bin/python3 tools/sandbox/sandbox.py --port "$port" --state-dir "$state" \
  >"$state/sandbox.out" 2>"$state/sandbox.err" &
sandbox_pid=$!
for _ in $(seq 300); do
  grep -qx READY "$state/sandbox.out" && break
  if ! kill -0 "$sandbox_pid" 2>/dev/null; then
    cat "$state/sandbox.err" >&2
    echo "The sandbox service did not start (is port $port in use? set VEXLAT_TRY_PORT)." >&2
    exit 1
  fi
  sleep 0.1
done
grep -qx READY "$state/sandbox.out" || { echo "The sandbox service did not start in time." >&2; exit 1; }
SSL_CERT_FILE=$(sed -n 's/^SSL_CERT_FILE=//p' "$state/sandbox.out")
api_key=$(sed -n 's/^DEMO_API_KEY=//p' "$state/sandbox.out")
export SSL_CERT_FILE

mkdir -p "$demo"
cd "$demo"

list_files() {
  local files
  files=$(find . -type f ! -name vexlat.json | sed 's|^\./||' | sort)
  if [ -z "$files" ]; then
    echo "No translation files in demo/ yet."
    return
  fi
  echo "Files in demo/ (mode, size, path):"
  while IFS= read -r file; do
    stat -c '  %a  %6s  %n' "$file"
  done <<<"$files"
}

run_vexlat() {
  "$repo/$build/vexlat" || echo "vexlat ended with status $?."
}

cat <<EOF

  vexlat against the local sandbox service (https://localhost:${port}/api)
  Demo project folder: demo/

EOF
if [ ! -e vexlat.json ]; then
  cat <<EOF
  Setup: no vexlat.json here yet, so vexlat starts its setup wizard.
    1. Type or paste the demo API key, then Enter:   ${api_key}
    2. Pick a project with ↑/↓ (or j/k) and Enter.
    3. Pick a platform the same way (it decides the folder layout).
    4. Enter accepts the suggested translations folder.
  q, Esc or Ctrl+C quits at any time (a lowercase q cannot be typed into the fields).

EOF
  run_vexlat
  if [ ! -e vexlat.json ]; then
    echo "No vexlat.json was written. Run 'bash scripts/try.sh' to start the wizard again."
    exit 0
  fi
  echo
  echo "vexlat.json is written (readable by you alone: it holds the API key)."
  answer=y
  if [ -t 0 ]; then
    read -r -p "Run vexlat again now to pull the translations? [Y/n] " answer || answer=n
  fi
  case "$answer" in
    [nN]*)
      echo "Run 'bash scripts/try.sh' again to pull: vexlat.json now exists."
      exit 0
      ;;
  esac
fi

cat <<EOF
  Pull: vexlat.json is present, so vexlat checks its version and shows the menu.
    Enter on "Pull" downloads every language's file into the platform's layout.

EOF
run_vexlat
echo
list_files
echo
echo "Run 'bash scripts/try.sh' to pull again; delete demo/ to start over with the wizard."
