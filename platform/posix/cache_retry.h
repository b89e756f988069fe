// cache_retry.h - one more try after forgetting a cache that may be out of date.
#pragma once

#include <optional>

namespace plat::posix {

// A cached host name goes stale when a folder is renamed or re-created under another
// letter case; a try that fails in a way such an entry explains is worth one more.
// `attempt()` gives its answer, or nullopt when a stale cache may explain its failure.
// Then `forget()` drops the cache; when it had nothing to drop, a second try would see
// the same, and `giveUp(false)` answers. A second try that is as stale as the first
// (a cache that filled again in between) is answered by `giveUp(true)`.
template <typename Attempt, typename Forget, typename GiveUp>
auto RetryAfterForgetting(Attempt attempt, Forget forget, GiveUp giveUp) {
  for (int pass = 0; pass < 2; ++pass) {
    if (auto answer = attempt()) return *answer;
    if (!forget()) return giveUp(false);
  }
  return giveUp(true);
}

}  // namespace plat::posix
