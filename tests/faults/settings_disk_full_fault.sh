#!/usr/bin/env bash
# The disk is full when the dialogue writes a newly typed start path into the
# settings file: the run stops with the input/output error, and the settings file is
# still whole (the old one or the new one), never cut off.
source "$(dirname "$0")/lib.sh" "$1"

gen_tree "$MOVIES/NEU" 20
size=$(( $(stat -c %s "$PROGRAM") / 1024 + 1024 ))k
mount_tmpfs "$RUN" "$size"
install_program
# A settings file that just fits one page of the file system: any longer value
# needs a second page.
{
  printf '; Eigene Kommentare bleiben erhalten.\r\n'
  for ((i = 0; i < 50; i++)); do printf '; Zeile %02d des Kopfes, die der Benutzer selbst geschrieben hat.....\r\n' "$i"; done
  printf '[Programm]\r\nQuelle = "M:\\"\r\nZieldb = movies.db\r\nTable  = MovieData\r\n'
} >"$RUN/vorla-sql.INI"
head -c $((4096 - $(stat -c %s "$RUN/vorla-sql.INI") - 16)) /dev/zero | tr '\0' ';' >>"$RUN/vorla-sql.INI"
printf '\r\nAutoStart = \r\n' >>"$RUN/vorla-sql.INI"
cp "$RUN/vorla-sql.INI" "$T/before.INI"
# Room for Liste.txt (one page) and nothing more.
fill "$RUN" 4096
printf 'M:\\NEU\\\r' >"$T/keys"
set +e
(cd "$RUN" && exec ./vorla-sql <"$T/keys" >"$T/out" 2>"$T/err")
EXIT=$?
set -e
[ "$EXIT" -eq 2 ] || fail "exit code $EXIT, expected 2 (stderr: $(cat "$T/err"))"
grep -q 'vorla-sql.INI' "$T/err" || fail "the report does not name the settings file: $(cat "$T/err")"
after=$(cat "$RUN/vorla-sql.INI" | md5sum)
if [ "$after" != "$(md5sum <"$T/before.INI")" ]; then
  # Only the whole new file would do: the old one with the new start path.
  tail -c 200 "$RUN/vorla-sql.INI" | grep -q 'AutoStart = ' ||
    fail "the settings file was cut off: $(stat -c %s "$RUN/vorla-sql.INI") bytes left, its last line lost"
  grep -q 'Quelle = "M:\\NEU\\"' "$RUN/vorla-sql.INI" || fail "settings file changed but has no new start path"
fi
[ ! -e "$RUN/vorla-sql.INI.\$\$\$" ] || fail "a trial copy of the settings file was left behind"
pass
