// instance_lock.h - the one-copy locks of the POSIX backend, seen by the signal handlers
// of the terminal: a copy that ends by a signal gives its locks up at once, for a thread
// stuck on a share that does not answer keeps the process, and the lock with it.
#pragma once

namespace plat::posix {

// Unlocks and closes every one-copy lock taken; async-signal-safe, safe to call twice.
void ReleaseInstanceLocks();

}  // namespace plat::posix
