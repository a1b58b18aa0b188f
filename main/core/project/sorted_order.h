#pragma once
// The order of texts by RecordList::less (ASCII case folded, then the bytes), stable, worked
// out on several threads for long lists.

#include <cstddef>
#include <string>
#include <vector>

namespace tv {

// order[k] is the position of the k-th text in RecordList::less order; equal texts keep their
// order. The work is cut into pieces for up to `workers` threads (as Session::workers: 0 the
// machine's, at most 8); the order does not depend on how many.
std::vector<std::size_t> SortedOrder(const std::vector<const std::string*>& texts, int workers);

}  // namespace tv
