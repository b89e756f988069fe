#!/usr/bin/env bash
# Shift+F10 at a key wait writes the screen to M1.TXT (25 lines of 80 characters
# plus CR LF: 2050 bytes) and advances PrintScreenNr in the settings file.
source "$(dirname "$0")/lib.sh" "$1"

settings_for_filme ""
start_program
wait_row 7 "Such-StartPfad"
wait_cursor 1 8
capture_to_m1
grep -aq "FILMDB" "$RUN/M1.TXT" || fail "M1.TXT does not show the title bar"
grep -aq "Such-StartPfad" "$RUN/M1.TXT" || fail "M1.TXT does not show the dialogue"
! grep -aq "Bildschirm in Datei" "$RUN/M1.TXT" || fail "M1.TXT shows the capture prompt"
[ "$(ini_value PrintScreenNr)" = 2 ] || fail "PrintScreenNr: $(ini_value PrintScreenNr)"

wait_cursor 1 8
key Escape
wait_row 25 'Weiter mit <Enter>'
key Enter
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$T/exit.main")"
pass
