#!/usr/bin/env bash
# Kills `tolvaro-cli import` with SIGKILL at random moments of a large import. After every kill
# the database must pass SQLite's integrity check and hold exactly the first messages of an
# import nobody interrupted, each complete to its last byte; importing the same file again must
# then complete it with no message twice.
#
#   kill-import.sh CLI HELPER
#
# TOLVARO_KILL_SEED repeats a run (every run prints its seed); TOLVARO_KILL_MESSAGES and
# TOLVARO_KILLS set its size.
set -euo pipefail
cli=$1
helper=$2
messages=${TOLVARO_KILL_MESSAGES:-20000}
kills=${TOLVARO_KILLS:-10}
seed=${TOLVARO_KILL_SEED:-$(($(date +%s%N) / 1000 % 32768))}
RANDOM=$seed
echo "seed $seed (TOLVARO_KILL_SEED=$seed repeats the run): $messages messages, $kills kills"

work=$(mktemp -d "${TMPDIR:-/tmp}/tolvaro-kill-XXXXXX")
trap 'rm -rf "$work"' EXIT
mailbox=$work/konf.txt
db=$work/konf.db

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

now_ms() {
  echo $(($(date +%s%N) / 1000000))
}

# The integrity check's verdict on the first line, then one line per message.
rows_of() {
  "$helper" rows "$1" >"$2" || fail "the database cannot be opened after a kill"
  [[ $(head -n 1 "$2") == "integrity: ok" ]] || fail "integrity check: $(head -n 3 "$2")"
}

"$helper" mailbox "$messages" "$mailbox" >/dev/null

# The reference: the same import, never interrupted.
"$cli" create "$work/reference.db" >/dev/null
started=$(now_ms)
"$cli" import "$work/reference.db" "$mailbox" || fail "the reference import failed"
duration=$(($(now_ms) - started))
rows_of "$work/reference.db" "$work/reference.rows"
stored=$(($(wc -l <"$work/reference.rows") - 1))
[[ $stored -eq $messages ]] || fail "the reference holds $stored of $messages messages"
echo "the reference import took $duration ms"

# Kills alternate: the first import into an empty database, then the import of the same file
# again, which skips the messages kept before it goes on.
interrupted=0
for ((kill = 1; kill <= kills; kill++)); do
  if ((kill % 2 == 1)); then
    rm -f "$db" "${db%.db}.ini"
    "$cli" create "$db" >/dev/null
  fi
  delay=$((RANDOM * duration / 32768))
  "$cli" import "$db" "$mailbox" 2>/dev/null &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
  kill -KILL "$pid" 2>/dev/null || true
  status=0
  wait "$pid" 2>/dev/null || status=$?
  case $status in
    0) ;;
    137) interrupted=$((interrupted + 1)) ;;
    *) fail "kill $kill after $delay ms: the import failed by itself (status $status)" ;;
  esac

  rows_of "$db" "$work/killed.rows"
  kept=$(($(wc -l <"$work/killed.rows") - 1))
  head -n "$((kept + 1))" "$work/reference.rows" | cmp -s - "$work/killed.rows" ||
    fail "kill $kill after $delay ms: the $kept messages kept are not the first ones, whole"
  echo "kill $kill after $delay ms: $kept messages kept, the first ones, whole"
done

"$cli" import "$db" "$mailbox" || fail "importing again after the kills failed"
"$cli" import "$db" "$mailbox" || fail "importing a third time failed"
rows_of "$db" "$work/final.rows"
cmp -s "$work/reference.rows" "$work/final.rows" ||
  fail "after importing again the database differs from the reference"
[[ ! -e "$db-journal" ]] || fail "a journal is left beside the database"
echo "$interrupted of $kills kills interrupted the import; nothing was lost, nothing stored twice"
