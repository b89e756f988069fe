// fault_files.h - a file layer for tests that fails or stalls on command, in front of
// the real one: a listing that breaks off after n entries, a read after n bytes, an
// open or a status call that fails, each with a chosen kind, or a call held until the
// test lets it go. Calls no rule names go to the real files untouched.
#pragma once

#include <string>
#include <vector>

#include "platform/file_failure.h"

namespace plat::fault {

struct Rule {
  FileCall call = FileCall::List;
  std::string path;  // the rule applies to calls whose program path ends in this text
  FailKind kind = FailKind::InputOutput;  // None: no failure (for a rule that only holds)
  size_t after = 0;   // entries (List) or bytes (Read) that come through first
  int skip = 0;       // matching calls let through before the rule takes hold
  bool hold = false;  // hold the call until Release
};

// The rules in force from now on (replacing any before); an empty list takes the layer
// out. Held calls are let go first.
void Install(std::vector<Rule> rules);
// Lets every held call go on, now and from now on.
void Release();
// Calls held at this moment, and calls a rule has taken hold of so far.
int Held();
int Hits();

// Installs the rules for a scope and takes them out at its end.
struct Scope {
  explicit Scope(std::vector<Rule> rules) { Install(std::move(rules)); }
  ~Scope() { Install({}); }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
};

// The file system imitated for a scope: every name and stamp the layer gives as that
// kind of file system would show them (platform/file_failure.h).
struct ImitationScope {
  explicit ImitationScope(Imitation imitation) : imitation_(std::move(imitation)) {
    SetImitation(&imitation_);
  }
  ~ImitationScope() { SetImitation(nullptr); }
  ImitationScope(const ImitationScope&) = delete;
  ImitationScope& operator=(const ImitationScope&) = delete;

 private:
  Imitation imitation_;
};

}  // namespace plat::fault
