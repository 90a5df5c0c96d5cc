#!/usr/bin/env bash
# Readers are never kept waiting by a writer: `list`, `list --by-subject`, `search`, `stats`,
# `show` and the window read a database while an import holds its write transaction (paused
# after a commit with messages stored and not yet committed, paused-import.sh) and while an index
# build holds its single transaction. Each reader runs with a busy timeout of 0, so that waiting
# for the writer would fail it at once, and must see exactly what is committed.
#
#   readers-during-writes.sh CLI HELPER WINDOW_READER
set -euo pipefail
cli=$1
helper=$2
window_reader=$3
messages=6000
batch=1000
pause_at=3500

work=$(mktemp -d "${TMPDIR:-/tmp}/tolvaro-readers-XXXXXX")
trap 'stop_paused_import; rm -rf "$work"' EXIT
mailbox=$work/konf.txt
db=$work/konf.db

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

source "$(dirname "$0")/paused-import.sh"

# read_all COUNT WHILE: every reader succeeds without waiting and sees COUNT messages.
read_all() {
  local count=$1 while=$2 lines
  export TOLVARO_BUSY_TIMEOUT_MS=0
  lines=$("$cli" list "$db" | wc -l) || fail "list $while"
  [[ $lines -eq $count ]] || fail "list $while shows $lines messages, not $count"
  lines=$("$cli" list "$db" --by-subject | wc -l) || fail "list --by-subject $while"
  [[ $lines -eq $count ]] || fail "list --by-subject $while shows $lines messages, not $count"
  "$cli" search "$db" disk >/dev/null || fail "search $while"
  "$cli" stats "$db" >"$work/stats" || fail "stats $while"
  grep -q "^Zpráv: $count," "$work/stats" || fail "stats $while: $(head -n 1 "$work/stats")"
  "$cli" show "$db" 1 >/dev/null || fail "show $while"
  "$window_reader" "$db" "$count" "$work/tolvaro.ini" || fail "the window $while"
  unset TOLVARO_BUSY_TIMEOUT_MS
}

"$helper" mailbox "$messages" "$mailbox" >/dev/null
"$cli" create "$db" >/dev/null

start_paused_import "$pause_at" "$batch" "$work/import.err" "$cli" import "$db" "$mailbox"
wait_for_pause "$work/import.err"
[[ $committed -eq $((pause_at / batch * batch)) ]] || fail "the import paused with $committed committed"
[[ -s $db-wal ]] || fail "the import writes without a write-ahead log"
read_all "$committed" "during the import"
release_pause
wait_for_end
[[ $status -eq 0 ]] || fail "the import ended with status $status: $(cat "$work/import.err")"

start_paused_import 3000 "$batch" "$work/index.err" "$cli" index "$db"
wait_for_pause "$work/index.err"
[[ $committed -eq 3000 ]] || fail "the index build paused at $committed messages"
read_all "$messages" "during the index build"
release_pause
wait_for_end
[[ $status -eq 0 ]] || fail "the index build ended with status $status: $(cat "$work/index.err")"
[[ ! -e $db-wal ]] || fail "the write-ahead log is left beside the closed database"
echo "readers read during an import and an index build: every one at once"
