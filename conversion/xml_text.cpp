// The real text of a value taken from a movie file. The values are cut out of the
// raw text first, so nothing decoded here can make or hide a tag.
#include <cctype>

#include "conversion/conversion_steps.h"
#include "platform/codepage.h"

namespace {

constexpr std::string_view kCdataOpen = "<![CDATA[";
constexpr std::string_view kCdataClose = "]]>";

struct NamedEntity {
  std::string_view name;
  char32_t character;
};
constexpr NamedEntity kEntities[] = {
    {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};

int DigitValue(char d, bool hex) {
  if (d >= '0' && d <= '9') return d - '0';
  if (hex && d >= 'a' && d <= 'f') return d - 'a' + 10;
  if (hex && d >= 'A' && d <= 'F') return d - 'A' + 10;
  return -1;
}

// The reference starting with the '&' at text[0]: its length and character, or 0
// when it is none that XML defines (unknown, unterminated, no such character).
size_t Reference(std::string_view text, char32_t& character) {
  // A reference's body holds only letters, digits and '#'; stopping at anything
  // else keeps a text full of '&' linear.
  size_t end = 1;
  while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) != 0 ||
                               (end == 1 && text[end] == '#')))
    ++end;
  if (end >= text.size() || text[end] != ';') return 0;
  const std::string_view body = text.substr(1, end - 1);
  for (const NamedEntity& e : kEntities) {
    if (body == e.name) {
      character = e.character;
      return end + 1;
    }
  }
  if (body.size() < 2 || body[0] != '#') return 0;
  const bool hex = body[1] == 'x';
  const std::string_view digits = body.substr(hex ? 2 : 1);
  if (digits.empty()) return 0;
  char32_t value = 0;
  for (char d : digits) {
    const int v = DigitValue(d, hex);
    if (v < 0) return 0;
    value = value * (hex ? 16 : 10) + static_cast<char32_t>(v);
    if (value > 0x10FFFF) return 0;
  }
  if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  character = value;
  return end + 1;
}

bool IsControl(char32_t c) { return (c < 0x20 && c != '\t') || (c >= 0x7F && c <= 0x9F); }

void AppendCharacter(std::string& out, char32_t c) {
  if (!IsControl(c)) cp::AppendUtf8(out, c);
}

// UTF-8 text as it stands, without its control characters.
void AppendText(std::string& out, std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    const size_t n = cp::DecodeUtf8(utf8, i, c);
    if (n == 0) {  // cannot happen for MixedToUtf8's output; skip the byte
      ++i;
      continue;
    }
    AppendCharacter(out, c);
    i += n;
  }
}

}  // namespace

std::string XmlValueText(std::string_view bytes) {
  const std::string utf8 = cp::MixedToUtf8(bytes);
  const std::string_view text = utf8;
  std::string out;
  out.reserve(text.size());
  size_t plain = 0;  // start of the text not yet copied
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '&') {
      char32_t c = 0;
      const size_t n = Reference(text.substr(i), c);
      if (n == 0) {
        ++i;
        continue;
      }
      AppendText(out, text.substr(plain, i - plain));
      AppendCharacter(out, c);
      i += n;
      plain = i;
    } else if (text.substr(i, kCdataOpen.size()) == kCdataOpen) {
      const size_t close = text.find(kCdataClose, i + kCdataOpen.size());
      if (close == std::string_view::npos) break;  // never closes: the rest stays
      AppendText(out, text.substr(plain, i - plain));
      AppendText(out, text.substr(i + kCdataOpen.size(), close - i - kCdataOpen.size()));
      i = close + kCdataClose.size();
      plain = i;
    } else {
      ++i;
    }
  }
  AppendText(out, text.substr(plain));
  return out;
}
