#!/usr/bin/env bash
# Start paths: a stored path without its final backslash converts its folder; a
# stored path that is missing or a file converts nothing and ends with exit code 1;
# an empty field is not found; "*" in the confirmation of a pick opens the chooser
# again; a pick longer than the field shows shortened and converts whole.
source "$(dirname "$0")/lib.sh" "$1"

use_drive_m
two_movies
settings_for_filme '"M:\Filme"'
set_key AutoStart TRUE
rc=$(run_unattended)
[ "$rc" = 0 ] || fail "exit code $rc: $(cat "$T/stderr")"
[ "$(sqlite3 "$M/Filme/kat.db" 'SELECT count(*) FROM Movies;')" = 2 ] || fail "table rows"
[ ! -e "$M/Filmekat.db" ] || fail "database written beside the folder"
[ "$(ini_value Quelle)" = '"M:\Filme"' ] || fail "Quelle rewritten: $(ini_value Quelle)"
rm "$M/Filme/kat.db"

printf 'kein Ordner' >"$M/Filme/liesmich"
for quelle in 'M:\Fehlt' 'M:\Filme\liesmich'; do
  set_key Quelle "\"$quelle\""
  rc=$(run_unattended)
  [ "$rc" = 1 ] || fail "exit code $rc for $quelle, not 1"
  grep -aqF "Pfad nicht gefunden: $quelle" "$RUN/Protokoll.TXT" || fail "protocol line for $quelle"
done
[ -z "$(find "$T" -name kat.db)" ] || fail "a database was written: $(find "$T" -name kat.db)"

long="$(printf 'a%.0s' $(seq 60))/$(printf 'b%.0s' $(seq 60))/$(printf 'c%.0s' $(seq 70))"
make_movie "$M/$long" Krimi 7 2003
set_key AutoStart FALSE
set_key Quelle '""'
start_program
wait_cursor 1 8
key Enter                                      # the empty field
wait_row 9 "Pfad nicht gefunden"
type_text 'm:\filme\*'
key Enter
wait_row 2 'm:\filme\*'
key Down                                       # Alpha (2001)
wait_selected 'Alpha (2001)'
key F2
wait_row 8 'M:\FILME\ALPHA (2001)\'
type_text 'm:\filme\*'                          # a star in the confirmation
key Enter
wait_row 2 'm:\filme\*'
key Down
wait_selected 'Alpha (2001)'
key Down                                       # Beta (1999)
wait_selected 'Beta (1999)'
key F2
wait_row 8 'M:\FILME\BETA (1999)\'
key Enter
wait_row 17 "Fehlerfrei :)"
[ -e "$M/Filme/Beta (1999)/kat.db" ] || fail "the second pick was not converted"
[ ! -e "$M/Filme/Alpha (2001)/kat.db" ] || fail "the first pick was converted"

wait_cursor 1 8
type_text "m:\\${long%%/*}\\*"
key Enter
wait_row 2 'm:\aaaa'
key Down                                       # the one subfolder
wait_selected bbbbbbbbbb
key Enter
wait_row 2 'bbbbbbbbbb\*'
wait_selected '..\..'
key Down
wait_selected cccccccccc
key F2
wait_row 8 '...'                               # shortened to the field
key Enter
# Row 17 still shows the last conversion's outcome: its protocol line tells the end.
done_line="M:\\${long//\//\\}\\kat.db fehlerfrei erzeugt"
poll "grep -aqiF -- $(printf '%q' "$done_line") '$RUN/Protokoll.TXT'" || fail "no end of the long conversion"
wait_row 17 "Fehlerfrei :)"
[ "$(sqlite3 "$M/$long/kat.db" 'SELECT count(*) FROM Movies;')" = 1 ] || fail "long path not converted"
wait_cursor 1 8
key Escape
wait_row 25 'Weiter mit <Enter>'
key Enter
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$T/exit.main")"
[ "$(ini_value Quelle | wc -c)" -gt 190 ] || fail "long Quelle cut: $(ini_value Quelle)"
pass
