// Arbitrary bytes as DIR.$$$, read back as the dialogue and the folder chooser read it,
// then the chooser browsing a small tree on arbitrary keys and writing the file again.
// Input: key count byte, the keys, then the file's bytes.
#include <string>
#include <vector>

#include "base/path_helpers.h"
#include "base/short_text.h"
#include "chooser/folder_chooser.h"
#include "console/console.h"
#include "fuzz/editor_check.h"
#include "fuzz/fuzz_console.h"
#include "fuzz/fuzz_files.h"
#include "settings/settings.h"

namespace {

void QueueKey(uint8_t k) {
  // Up, Down, PgUp, PgDn, Ctrl+PgUp, Ctrl+PgDn, Enter, F2, Esc and a typed letter.
  static constexpr struct {
    uint16_t vk;
    uint32_t state;
  } kKeys[] = {{plat::VkUp, 0},
               {plat::VkDown, 0},
               {plat::VkPageUp, 0},
               {plat::VkPageDown, 0},
               {plat::VkPageUp, plat::LeftCtrlPressed},
               {plat::VkPageDown, plat::LeftCtrlPressed},
               {plat::VkReturn, 0},
               {plat::VkF1 + 1, 0},
               {plat::VkEscape, 0},
               {'H', plat::ShiftPressed}};
  const auto& key = kKeys[k % 10];
  const char16_t ch = key.vk == plat::VkReturn   ? u'\r'
                      : key.vk == plat::VkEscape ? u'\x1b'
                                                 : 0;
  fuzzcon::Events().push_back(fuzzcon::KeyDown(key.vk, ch, key.state));
}

void MakeTree(const std::filesystem::path& root) {
  static bool made = false;
  if (made) return;
  for (const char* name : {"Action", "action 2", "Drama", "Sci-Fi\xC3\xBC", ".versteckt", "Leer"})
    std::filesystem::create_directories(root / name);
  std::filesystem::create_directories(root / "Action" / "Film (2001)");
  fuzzfiles::WriteHostFile(root / "datei.xml", "x");
  made = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8 * ChooserStateSize) return 0;
  fuzzfiles::Reader in{data, size};
  std::vector<uint8_t> keys;
  for (uint8_t n = in.Byte() % 24; n > 0 && in.size > 0; --n) keys.push_back(in.Byte());
  const std::string file(in.Rest());

  fuzzfiles::Scratch& dir = fuzzfiles::Folder();
  const std::filesystem::path host = dir.host / "DIR.$$$";
  ChooserStatePath = dir.program + "DIR.$$$";
  fuzzfiles::WriteHostFile(host, file);

  // Only whole records count, each a path of at most 255 bytes up to its first zero.
  std::vector<std::string> before;
  FUZZ_CHECK(ReadChooserStates(ChooserStatePath, before));
  FUZZ_CHECK(before.size() == file.size() / ChooserStateSize);
  for (size_t i = 0; i < before.size(); ++i) {
    const std::string& p = before[i];
    FUZZ_CHECK(p.size() <= 255 && p.find('\0') == std::string::npos);
    FUZZ_CHECK(p.size() <= static_cast<uint8_t>(file[i * ChooserStateSize]));
    const std::string record = EncodeChooserState(p);
    FUZZ_CHECK(record.size() == ChooserStateSize && DecodeChooserState(record) == p);
    // What the dialogue makes of a pick stays a short text.
    FUZZ_CHECK(NormalizeSearchPath(UpperShort(p)).size() <= 255);
  }

  fuzzedit::StartConsole();
  static const bool paths = (InitPathHelpers(), true);
  (void)paths;
  MakeTree(dir.host / "tree");
  FlushKeyboard();
  fuzzcon::Clear();
  for (uint8_t k : keys) QueueKey(k);
  bool ended = false;
  try {
    ChooseDirectory(dir.program + "tree\\*", ChooserStatePath);
  } catch (const EndOfInput&) {
    ended = true;
  }
  FUZZ_CHECK(OpenBoxCount() == 0);

  // The chooser leaves the records it found, or the one path picked with F2.
  std::vector<std::string> after;
  FUZZ_CHECK(ReadChooserStates(ChooserStatePath, after));
  const std::string bytes = fuzzfiles::ReadHostFile(host);
  if (ended) {
    FUZZ_CHECK(bytes == file);
  } else {
    FUZZ_CHECK(bytes.size() % ChooserStateSize == 0);
    FUZZ_CHECK(after == before || after.size() == 1);
    if (after != before) FUZZ_CHECK(after[0].rfind(dir.program.substr(0, 2), 0) == 0);
  }
  return 0;
}
