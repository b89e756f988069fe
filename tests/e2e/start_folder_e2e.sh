#!/usr/bin/env bash
# The stored start path converts the folder it names and the database lands in it:
# twin folders that differ in letter case only, "." and ".." (also after a drive) as
# typed, and a settings file saved as UTF-8 by an editor with a folder name in umlauts.
source "$(dirname "$0")/lib.sh" "$1"

use_drive_m
export VORLASQL_DRIVES="C=$T;M=$M"   # drive C: is the test folder, the run folder C:\run\
settings_for_filme
set_key AutoStart TRUE

convert() {  # quelle: one unattended run with this Quelle
  set_key Quelle "$1"
  rc=$(run_unattended)
  [ "$rc" = 0 ] || fail "exit code $rc for Quelle $1: $(cat "$T/stderr")"
}
folders() { sqlite3 "$1" 'SELECT Folder FROM Movies ORDER BY Folder;' | tr '\n' ' '; }

make_movie "$M/casetwin/Film/film/Movie A" Action 8 2001
make_movie "$M/casetwin/film/film/Movie B" Drama 6 1999
convert '"M:\casetwin\Film\film"'
[ "$(folders "$M/casetwin/Film/film/kat.db")" = "Movie A " ] || fail "not the exact folder converted"
[ ! -e "$M/casetwin/film/film/kat.db" ] || fail "the twin got a database"

make_movie "$RUN/Hier (2010)" Krimi 7 2010
for quelle in . .. ; do
  rm -f "$RUN/kat.db"
  convert "$quelle"
  [ "$(folders "$RUN/kat.db")" = "Hier (2010) " ] || fail "Quelle $quelle: not the run folder"
  [ "$(ini_value Quelle)" = "$quelle" ] || fail "Quelle $quelle rewritten: $(ini_value Quelle)"
done
for quelle in C:. C:..; do
  rm -f "$T/kat.db"
  convert "$quelle"
  [ -e "$T/kat.db" ] || fail "Quelle $quelle: no database in C:\\"
  folders "$T/kat.db" | grep -qF "run/Hier (2010)" || fail "Quelle $quelle: $(folders "$T/kat.db")"
done
[ -z "$(find "$T" -name '.*kat.db')" ] || fail "a hidden database: $(find "$T" -name '.*kat.db')"

# The settings file as a Linux editor saves it: UTF-8, with a folder in umlauts.
make_movie "$M/Filme/Müller/Kurz (2020)" Komödie 9 2020
iconv -f WINDOWS-1252 -t UTF-8 "$INI" >"$INI.utf8" && mv "$INI.utf8" "$INI"
sed -i 's/^Protokoll überschreiben = .*/Protokoll überschreiben = anhängen\r/' "$INI"
sed -i 's/^Quelle = .*/Quelle = "M:\\Filme\\müller\\"\r/' "$INI"
echo "vorher" >"$RUN/Protokoll.TXT"
rc=$(run_unattended)
[ "$rc" = 0 ] || fail "UTF-8 settings: exit code $rc: $(cat "$T/stderr")"
[ "$(folders "$M/Filme/Müller/kat.db")" = "Kurz (2020) " ] || fail "Müller not converted"
head -1 "$RUN/Protokoll.TXT" | grep -q vorher || fail "the protocol was not appended to"
# The last part took its name on disk, and the rewritten line is UTF-8 like the file.
grep -q '^Quelle = "M:\\Filme\\Müller\\"' "$INI" || fail "Quelle line: $(grep -a '^Quelle' "$INI")"
iconv -f UTF-8 -t UTF-8 "$INI" >/dev/null || fail "the settings file is no longer UTF-8"
pass
