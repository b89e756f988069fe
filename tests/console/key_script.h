// key_script.h - scripted keys for editor and capture tests, written as a small text:
// plain characters are typed, {Name} presses a named key ("ab{Left}{ShiftDel}{Enter}").
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/memory/memory_console.h"
#include "settings/settings.h"

namespace key_script {

using plat::LeftCtrlPressed, plat::ShiftPressed;

// The virtual key, character, control state and scan code are handed to PushKey unchanged.
struct NamedKey {
  const char* name;
  uint16_t vk;
  char16_t ch;
  uint32_t state;
  uint16_t scan;
};

// Ctrl+letter entries carry the control character, the letter's place in the alphabet: Z gives 26.
// The scan codes are all non-zero, so reading these keys also redraws the indicators in row 1.
inline constexpr NamedKey kNamedKeys[] = {
    {"Enter", plat::VkReturn, 13, 0, 28},
    {"Esc", plat::VkEscape, 27, 0, 1},
    {"Right", plat::VkRight, 0, 0, 77},
    {"Left", plat::VkLeft, 0, 0, 75},
    {"Up", plat::VkUp, 0, 0, 72},
    {"Home", plat::VkHome, 0, 0, 71},
    {"End", plat::VkEnd, 0, 0, 79},
    {"Ins", plat::VkInsert, 0, 0, 82},
    {"Del", plat::VkDelete, 0, 0, 83},
    {"ShiftDel", plat::VkDelete, 0, ShiftPressed, 83},
    {"CtrlDel", plat::VkDelete, 0, LeftCtrlPressed, 83},
    {"Back", plat::VkBack, 8, 0, 14},
    {"CtrlZ", 'Z', 26, LeftCtrlPressed, 44},
    {"CtrlD", 'D', 4, LeftCtrlPressed, 32},
    {"CtrlS", 'S', 19, LeftCtrlPressed, 31},
    {"CtrlU", 'U', 21, LeftCtrlPressed, 22},
    {"CtrlH", 'H', 8, LeftCtrlPressed, 35},
    {"F1", plat::VkF1, 0, 0, 59},
    {"ShiftF10", plat::VkF10, 0, ShiftPressed, 68},
};

// Default settings, as at program start.
inline void ResetSettings() {
  Settings = SettingsRecord{};
  EditorMode = EditorModeRecord{};
}

inline void PushNamed(std::string_view name) {
  for (const NamedKey& k : kNamedKeys) {
    if (name == k.name) {
      plat::mem::PushKey(k.vk, k.ch, k.state, k.scan);
      return;
    }
  }
  // An unknown name marks the test as failed but pushes nothing, and the rest of the script still
  // runs.
  ADD_FAILURE() << "unknown key name " << name;
}

// "ab{Left}c" pushes the text "ab", the key Left and the text "c". A '{' opens a key name every
// time, so a script can't type that character.
inline void Push(std::string_view script) {
  while (!script.empty()) {
    if (script.front() == '{') {
      const size_t end = script.find('}');
      PushNamed(script.substr(1, end - 1));
      script.remove_prefix(end + 1);
    } else {
      const size_t next = script.find('{');
      plat::mem::PushText(script.substr(0, next));
      // Without a further brace find returns npos, and the prefix to remove must then be the
      // remaining length, since it may not exceed the view.
      script.remove_prefix(next == std::string_view::npos ? script.size() : next);
    }
  }
}

}  // namespace key_script
