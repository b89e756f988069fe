// glibc_compat.cpp - the self-contained program's own copies of two functions that GCC 12's
// static run-time libraries take from glibc 2.35 and 2.36 when built there. With them the
// program needs nothing newer than glibc 2.34. Linked into that program only.
#include <dlfcn.h>
#include <link.h>
#include <sys/random.h>

#include <cstdint>

namespace {

struct FindObject {
  uintptr_t pc;
  dl_find_object* result;
};

// The loaded object whose segments hold the address, with its exception-handling data.
int VisitObject(dl_phdr_info* info, size_t, void* data) {
  auto* find = static_cast<FindObject*>(data);
  uintptr_t low = UINTPTR_MAX, high = 0;
  void* ehFrame = nullptr;
  bool inside = false;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    if (ph.p_type == PT_LOAD) {
      if (start < low) low = start;
      if (start + ph.p_memsz > high) high = start + ph.p_memsz;
      if (find->pc >= start && find->pc < start + ph.p_memsz) inside = true;
    } else if (ph.p_type == PT_GNU_EH_FRAME) {
      ehFrame = reinterpret_cast<void*>(start);
    }
  }
  if (!inside) return 0;
  *find->result = dl_find_object{};
  find->result->dlfo_map_start = reinterpret_cast<void*>(low);
  find->result->dlfo_map_end = reinterpret_cast<void*>(high);
  find->result->dlfo_eh_frame = ehFrame;
  return 1;
}

}  // namespace

extern "C" {

// The unwinder's look-up of the object around a code address (glibc 2.35), done as the
// unwinder did it before: by walking the program headers.
int _dl_find_object(void* address, dl_find_object* result) noexcept {
  FindObject find{reinterpret_cast<uintptr_t>(address), result};
  return dl_iterate_phdr(VisitObject, &find) ? 0 : -1;
}

// std::random_device's source (glibc 2.36); the program itself draws no random numbers.
uint32_t arc4random() noexcept {
  uint32_t value = 0;
  while (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
  }
  return value;
}

}
