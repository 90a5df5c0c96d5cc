# Sourced by the reliability scripts: an import that pauses at an exact point.
#
# tolvaro-cli's test-only hooks (src/cli/ImportTestHooks.h) make the import commit after every
# $batch messages it stores and, after its $1-th message, write its state into a FIFO and wait
# there until released. Nothing is timed: the script reads the state when the import is at the
# pause, and acts (kills it, or changes its files and releases it) while it waits.
#
# Needs $work (a directory of the script's own); sets up $pause_fifo. The import's own status
# follows its state in the same FIFO as the line "exit STATUS" once it has ended, however it
# ended, so that a run that never reaches its pause is told apart, never waited for.

pause_fifo=$work/pause
mkfifo -m 0666 "$pause_fifo"
paused_runner=
paused_pid=

# Whatever is left when the script ends: the import still waiting at its pause, and the shell
# that would report its end.
stop_paused_import() {
  [[ -z $paused_runner ]] || kill -KILL "$paused_runner" 2>/dev/null || true
  [[ -z $paused_pid ]] || kill -KILL "$paused_pid" 2>/dev/null || true
}

# start_paused_import PAUSE_AT BATCH STDERR COMMAND...
start_paused_import() {
  local pause_at=$1 batch=$2 stderr=$3
  shift 3
  # The shell's own word on a killed command goes nowhere; the FIFO tells the status.
  (
    status=0
    TOLVARO_TEST_COMMIT_EVERY=$batch TOLVARO_TEST_PAUSE_AT=$pause_at \
      TOLVARO_TEST_PAUSE_FIFO=$pause_fifo "$@" 2>"$stderr" || status=$?
    echo "exit $status" >"$pause_fifo"
  ) 2>/dev/null &
  paused_runner=$!
}

# Sets $fifo_line to the next line written into the FIFO. A writer that is gone before its
# reader has opened the FIFO (the killed import's end of its status line, closed only as the
# process goes) leaves that reader an end of file and no line: the FIFO is then opened again,
# which waits for the next writer.
read_fifo_line() {
  fifo_line=
  until IFS= read -r fifo_line <"$pause_fifo" || [[ -n $fifo_line ]]; do :; done
}

# wait_for_pause STDERR: waits for the pause and sets $paused_pid, $committed (the run's
# messages committed) and $pending (those stored since). Fails when the import ended first.
wait_for_pause() {
  local word rest
  read_fifo_line
  read -r word paused_pid _ committed _ pending rest <<<"$fifo_line"
  if [[ $word != pid ]]; then
    local ended=$paused_pid
    paused_pid=
    paused_runner=
    fail "the import ended with status $ended before its pause: $(cat "$1")"
  fi
}

release_pause() {
  echo go >"$pause_fifo"
}

# Waits for the import's end and sets $status.
wait_for_end() {
  local word
  read_fifo_line
  read -r word status <<<"$fifo_line"
  [[ $word == exit ]] || fail "unexpected line in the pause FIFO: $fifo_line"
  wait "$paused_runner" || true
  paused_runner=
  paused_pid=
}
