#!/usr/bin/env bash
# Media managers' files as the movies' XML files: with NFO lesen = TRUE in the settings
# file the real program fills genre, rating and year from their shapes; without it the
# table is the player's rules' alone. Both runs read every file. A movie folder with only
# a movie.nfo gives a row with the setting, and without it the line for scripts says so;
# a show's and an episode's .nfo never give one.
source "$(dirname "$0")/lib.sh" "$1"

use_drive_m
movie() {  # folder, the elements inside <movie>
  mkdir -p "$M/Filme/$1"
  printf '<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>\n<movie>\n  <title>%s</title>\n%s\n</movie>\n' \
    "$1" "$2" >"$M/Filme/$1/movie.xml"
}
movie "Alpha (2017)" '  <ratings>
    <rating name="imdb" max="10" default="true">
      <value>6.4</value>
    </rating>
  </ratings>
  <genre>Action</genre>
  <genre>Sci-Fi &amp; Fantasy</genre>
  <premiered>2017-11-15</premiered>'
movie "Beta (2009)" '  <rating>0.0</rating>
  <communityrating>7,5</communityrating>
  <releasedate>19.08.2009</releasedate>'
movie "Gamma (1999)" '  <genres><genre>Drama</genre></genres>
  <rating>85</rating>
  <year>1999</year>'

mkdir -p "$M/Filme/Delta (2020)" "$M/Filme/Serie/Staffel 1"
printf '<movie><genre>Komödie</genre><year>2020</year></movie>\n' >"$M/Filme/Delta (2020)/movie.nfo"
printf '<tvshow><genre>Krimi</genre></tvshow>\n' >"$M/Filme/Serie/tvshow.nfo"
printf '<episodedetails><genre>Krimi</genre></episodedetails>\n' >"$M/Filme/Serie/Staffel 1/Serie S01E01.nfo"

settings_for_filme
set_key AutoStart TRUE
convert() {
  local rc=0
  (cd "$RUN" && VORLASQL_FULL_READ=1 ./vorla-sql </dev/null >"$T/stdout" 2>"$T/stderr") || rc=$?
  [ "$rc" = 0 ] || fail "exit code $rc: $(cat "$T/stderr")"
  sqlite3 -separator '|' "$M/Filme/kat.db" "SELECT Folder, Genre, Rating, Year FROM Movies ORDER BY Folder;"
}

rows=$(convert)
expected='Alpha (2017)| | | 
Beta (2009)| |1| 
Gamma (1999)|Drama|4|1999'
[ "$rows" = "$expected" ] || fail "without NFO lesen:
$rows"
grep -q ', 1 Dir nur mit NFO (NFO lesen = TRUE liest sie), 3 neu, 0 entfernt, 0 geändert: fehlerfrei$' "$T/stdout" ||
  fail "the line for scripts does not name the folder with an .nfo: $(cat "$T/stdout")"
grep -aq '^1 Filmordner mit .nfo-Datei, aber ohne XML: NFO lesen = TRUE in der INI liest sie' "$RUN/Protokoll.TXT" ||
  fail "the protocol does not name the folder with an .nfo"

printf 'NFO lesen = TRUE\r\n' >>"$INI"
rows=$(convert)
expected='Alpha (2017)|Action/Sci-Fi & Fantasy|3|2017
Beta (2009)| |4|2009
Delta (2020)|Komödie| |2020
Gamma (1999)|Drama|4|1999'
[ "$rows" = "$expected" ] || fail "with NFO lesen = TRUE:
$rows"
! grep -q 'NFO' "$T/stdout" || fail "the hint with the setting on: $(cat "$T/stdout")"
grep -aq "INSERT into Movies Values ('[0-9a-f]*','Action/Sci-Fi &amp; Fantasy','2017','3','Alpha (2017)'" \
  "$RUN/STMT.TXT" || fail "STMT.TXT: $(grep -a Alpha "$RUN/STMT.TXT")"
pass
