// folder_chooser.h - the full-screen folder browser behind "*" in the start-path
// field, and the record file DIR.$$$ through which it hands its pick back.
//
// DIR.$$$ holds 266-byte records back to back: a length byte, up
// to 255 path bytes (Windows-1252, the rest 0) and 10 reserved zero bytes. Only whole
// records are read; a shorter tail is ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t ChooserStateSize = 266;

// Lists the folder of text (a folder followed by a file-name pattern, "C:\FILME\*"):
// Enter walks into the line under the cursor, F2 records it in DIR.$$$ (statePath), Esc
// leaves DIR.$$$ as it was. Does nothing and returns false when DIR.$$$ cannot be opened.
bool ChooseDirectory(std::string_view text, const std::string& statePath);

// text cut to width as "head...tail" (blanks at both ends dropped first).
std::string ShortenText(std::string_view text, int width);

// One record for path (cut to 255 bytes), and the path a record holds.
std::string EncodeChooserState(std::string_view path);
std::string DecodeChooserState(std::string_view record);
// The paths of the whole records of a DIR.$$$ file; false when it cannot be read.
bool ReadChooserStates(std::string_view path, std::vector<std::string>& paths);

// The space line of a drive: "<n> GB gesamt, <m> GB frei", or the not-checked text
// when its size is unknown (0).
std::string DriveSpaceText(int64_t totalBytes, int64_t freeBytes);
