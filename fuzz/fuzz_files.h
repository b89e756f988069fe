// fuzz_files.h - a private scratch folder for the fuzz targets that need real files,
// and small byte-level helpers the targets share.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "platform/platform.h"

namespace fuzzfiles {

// One folder per process under the temporary folder, removed at exit.
struct Scratch {
  std::filesystem::path host;
  std::string program;  // the same folder in program form, ending in a backslash
  Scratch() {
    host = std::filesystem::temp_directory_path() /
           ("vorla-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(host);
    program = plat::ProgramPathFromHost(host.string());
    if (program.empty() || program.back() != '\\') program += '\\';
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(host, ec);
  }
};

inline Scratch& Folder() {
  static Scratch s;
  return s;
}

inline void WriteHostFile(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadHostFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes input bytes from the front: a byte, or a piece up to the next separator.
struct Reader {
  const uint8_t* data;
  size_t size;
  uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  std::string_view Piece(uint8_t separator) {
    const void* at = std::memchr(data, separator, size);
    size_t n = at ? static_cast<size_t>(static_cast<const uint8_t*>(at) - data) : size;
    std::string_view piece(reinterpret_cast<const char*>(data), n);
    data += n;
    size -= n;
    if (size > 0) Byte();  // the separator
    return piece;
  }
  std::string_view Rest() {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    data += size;
    size = 0;
    return rest;
  }
};

}  // namespace fuzzfiles
