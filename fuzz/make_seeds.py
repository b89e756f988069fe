#!/usr/bin/env python3
"""Writes the seed corpora under fuzz/corpus/<target>/ from the sample tree and the
cases the unit tests use. Run from the repository root; the seeds are committed."""
import os
import pathlib
import struct

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"


def put(target, name, data):
    d = CORPUS / target
    d.mkdir(parents=True, exist_ok=True)
    (d / name).write_bytes(data)


def cp1252(s):
    return s.encode("cp1252")


# A settings file as the program creates it, and one as users edit it.
new_file = cp1252(
    "; Parameter = Wert Beschreibung:\r\n;\r\n\r\n[Programm]\r\nSprache = deutsch\r\n"
    "Maus = ohne\r\nEinfügeModi = einfügen\r\nCursorNormalLines = 25\r\nPrintScreenNr = 1\r\n"
    "Protokoll überschreiben = überschreiben\r\nWarteZeit1 = 250\r\nQuelle = \r\n"
    "Zieldb = \r\nTable  = \r\nSQLFile = \r\nFolder in UTF8 codieren = \r\nAutoStart = \r\n")
edited = cp1252(
    "[Programm]\nquelle = \"D:\\Filme\\\" ; alter Pfad\nZieldb=D:\\Daten\\katalog.db\n"
    "Table = Movie<32>Data ; Kommentar\nPrintScreenNr = 3 ; zählt\nAUTOSTART = nicht TRUE\n"
    "[Andere]\nQuelle = x\n[Programm]\nCursorNormalLines = 98")
put("fuzz_settings_file", "new", b"\x00D:\\Filme\\\xff" + new_file)
put("fuzz_settings_file", "edited", b"\x01" + b"4\xff" + edited)
put("fuzz_settings_file", "no_section", b"\x07 neu \xff; nur Kommentar\r\nQuelle = a")
put("fuzz_settings_file", "line_breaks", b"\x00a\r\nb\xff" + edited)

values = ["D:\\Filme ; alter Pfad", "\" D:\\ \"", "Movie<32>Data", "<13><10>", "<CRLF>",
          "<crlf>", "< ESC >", "<0>", "<007>", "<321>", "<-5>", "<abc>", "<$41>", "<x41>",
          "<0x41>", "<Xff>", "a<b", "a>b<32>", "\"", "\"\"", "\"a;b\"", "<32>" + "x" * 300,
          "D:\\Mein Film\\", "\"a", "a\""]
for i, v in enumerate(values):
    put("fuzz_setting_value", f"v{i:02}", cp1252(v))

# Movie files of the sample tree in folders with the names they have there.
n = 0
for xml in sorted((ROOT / "sample").rglob("*")):
    if xml.suffix.lower() != ".xml" or xml.name.upper() == "VIEW.XML":
        continue
    name = xml.parent.name.encode("utf-8")[:47]
    put("fuzz_movie_record", f"sample{n:02}", bytes([n & 1, len(name)]) + name + xml.read_bytes())
    n += 1
put("fuzz_movie_record", "quote_folder", b"\x00\x0bO'Briens ?a" +
    b"<movie><genres><genre>Children's</genre><genre id=\"2\">Drama</genre></genres>"
    b"<rating>85</rating><year x=\"1\">1999</year></movie>" + b" " * 40)
put("fuzz_movie_record", "cp1252_folder", b"\x01\x05Gr\xfc\xdfe<genre><name>A</name></genre>")
_refs = ("<movie><genres><genre>Sci-Fi &amp; Fantasy</genre><genre><![CDATA[R&B]]></genre>"
         "<genre>&#x26;&#1114112;&#0;&#1;&foo;&amp</genre></genres>"
         "<rating>&#56;</rating><year><![CDATA[1999</year></movie>")
put("fuzz_movie_record", "references", b"\x00\x04Refs" + _refs.encode())
put("fuzz_movie_record", "utf16le", b"\x00\x05M\xc3\xbcde" + b"\xff\xfe" +
    _refs.encode("utf-16-le") + b"\x3d\xd8" + b"<")
put("fuzz_movie_record", "utf16be", b"\x00\x02BE" + b"\xfe\xff" + _refs.encode("utf-16-be"))

# The shapes media managers write: repeated genres, a ratings block, premiere dates.
_kodi = ('<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>\n<movie>\n'
         '  <title>Ein Film</title>\n  <ratings>\n'
         '    <rating name="imdb" max="10" default="true">\n      <value>6.400000</value>\n'
         '      <votes>12</votes>\n    </rating>\n'
         '    <rating name=\'metascore\' max=\'100\'><value>67</value></rating>\n  </ratings>\n'
         '  <userrating>0</userrating>\n  <genre>Action</genre>\n  <genre> Sci-Fi &amp; Fantasy </genre>\n'
         '  <genre></genre>\n  <genre/>\n  <premiered>2017-11-15</premiered>\n</movie>\n')
put("fuzz_movie_record", "nfo_kodi", b"\x00\x04Kodi" + _kodi.encode())
_emby = ('\ufeff<movie><rating>0,0</rating><communityrating>7,5</communityrating>'
         '<criticrating>87</criticrating><genre><![CDATA[Drama]]></genre>'
         '<genre><name>x</name></genre><year></year>'
         '<releasedate>15.11.2017</releasedate></movie>' + ' ' * 40)
put("fuzz_movie_record", "nfo_emby", b"\x01\x04Emby" + _emby.encode())

# Terminal bytes: text, keys of xterm and the Linux console, a lone ESC, UTF-8.
setup = bytes([19, 5, 3, 0x50])
terminal = [b"C:\\Filme\r", b"abc\x1b[D\x1b[3;2~x\r", b"\x1b[21;2~\x1b\xff\r",
            b"\x1b[5;5~\x1b[6;5~\x1bOA\x1b[[A\x1b[1;5C\r", "Grüße €\r".encode(),
            b"\x1bx\x1b[\xff\x1bO\xff\x7f\x08\x15\x1a\r", b"\x1b[2~ab\x1b[H\x1b[F\x04\x13\r",
            b"\xc3\x28\xe2\x82\xac\xf0\x9f\x98\x80\r"]
for i, t in enumerate(terminal):
    put("fuzz_terminal_input", f"t{i}", setup + t)


def event(vk, ch=0, state=0, scan=0, down=True, repeat=1, kind=0):
    k = kind | (4 if down else 0) | ((repeat & 7) << 3) | (0x40 if vk > 255 else 0)
    return bytes([k, vk & 0xFF, scan, ch & 0xFF, ((ch >> 8) & 0x7F) | (0x80 if state & 0x100 else 0),
                  state & 0xFF])


def typed(text):
    out = b""
    for c in text:
        o = ord(c)
        if c.isalpha() and o < 128:
            out += event(ord(c.upper()), o, 0x10 if c.isupper() else 0)
        elif c.isdigit():
            out += event(o, o)
        else:
            out += event(0xDE, o)
    return out


keys = {
    "typing": typed("C:\\Filme") + event(13, 13, scan=28),
    "repeat": event(65, ord("a"), repeat=3) + event(40, 0, 0x100, 80, repeat=3) + event(13, 13),
    "alt_digits": event(18, 0, 2, 56) + b"".join(event(96 + d, 0, 0x22, s) for d, s in
                                                 [(0, 82), (2, 80), (5, 76), (2, 80)]) + event(13, 13),
    "alt_zero": b"".join(event(96, 0x30, 0x22, 82) for _ in range(4)) + event(72, ord("h"), 0, 35),
    "shift_delete": typed("abcdef") + event(36, 0, 0x100) + event(39) + event(46, 0, 0x110, 83) +
    event(13, 13),
    "insert_ctrl_z": typed("xy") + event(45, 0, 0x100, 82) + typed("z") + event(90, 26, 8) +
    event(27, 27),
    "altgr": event(81, ord("@"), 9) + event(69, 0x20AC, 9) + event(50, ord("2"), 0x10) + event(13, 13),
    "mouse_up": event(0, kind=2) + event(65, ord("a"), down=False) + event(0, kind=3) + event(13, 13),
}
for name, data in keys.items():
    put("fuzz_key_events", name, bytes([19, 5, 3, 0x70]) + data)

for i, (first, count, c, k) in enumerate([(1, 5, 19, b"\x03\x02\x03"), (1, 45, 19, b"\x03\x03\x03\x02\x02\x02"),
                                          (1, 27, 19, b"\x01" * 30 + b"\x00" * 30),
                                          (0, 0, 0, b"\x04\x05"), (2, 100, 7, b"\x05\x02\x04\x00\x01")]):
    put("fuzz_pick_list", f"p{i}", bytes([first, count, c]) + k)


def record(path):
    return bytes([len(path)]) + path + b"\x00" * (255 - len(path)) + b"\x00" * 10


put("fuzz_chooser_state", "empty_esc", b"\x01\x08")
put("fuzz_chooser_state", "pick", b"\x03\x01\x06\x07" + record(b"C:\\FILME\\.."))
put("fuzz_chooser_state", "two_tail", b"\x02\x00\x08" + record(b"C:\\Filme\\Action") +
    record(b"D") + b"\x05abc")
put("fuzz_chooser_state", "long", b"\x00" + bytes([255]) + b"x" * 300 + b"\x00" * 10)
