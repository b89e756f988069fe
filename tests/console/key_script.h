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

constexpr uint32_t kShift = 0x10, kCtrl = 0x08;

struct NamedKey {
  const char* name;
  uint16_t vk;
  char16_t ch;
  uint32_t state;
  uint16_t scan;
};

inline constexpr NamedKey kNamedKeys[] = {
    {"Enter", 13, 13, 0, 28},       {"Esc", 27, 27, 0, 1},
    {"Right", 39, 0, 0, 77},        {"Left", 37, 0, 0, 75},
    {"Up", 38, 0, 0, 72},           {"Home", 36, 0, 0, 71},
    {"End", 35, 0, 0, 79},          {"Ins", 45, 0, 0, 82},
    {"Del", 46, 0, 0, 83},          {"ShiftDel", 46, 0, kShift, 83},
    {"CtrlDel", 46, 0, kCtrl, 83},  {"Back", 8, 8, 0, 14},
    {"CtrlZ", 'Z', 26, kCtrl, 44},  {"CtrlD", 'D', 4, kCtrl, 32},
    {"CtrlS", 'S', 19, kCtrl, 31},  {"CtrlU", 'U', 21, kCtrl, 22},
    {"CtrlH", 'H', 8, kCtrl, 35},   {"F1", 112, 0, 0, 59},
    {"ShiftF10", 121, 0, kShift, 68},
};

// Default settings and the editor's globals as at program start.
inline void ResetEditorGlobals() {
  Settings = SettingsRecord{};
  ReplaceOnFirstKey = true;
  EditExitKeys.reset();
  LastEditKey = 0;
}

inline void PushNamed(std::string_view name) {
  for (const NamedKey& k : kNamedKeys) {
    if (name == k.name) {
      plat::mem::PushKey(k.vk, k.ch, k.state, k.scan);
      return;
    }
  }
  ADD_FAILURE() << "unknown key name " << name;
}

inline void Push(std::string_view script) {
  while (!script.empty()) {
    if (script.front() == '{') {
      const size_t end = script.find('}');
      PushNamed(script.substr(1, end - 1));
      script.remove_prefix(end + 1);
    } else {
      const size_t next = script.find('{');
      plat::mem::PushText(script.substr(0, next));
      script.remove_prefix(next == std::string_view::npos ? script.size() : next);
    }
  }
}

}  // namespace key_script
