#pragma once
// The order of texts by RecordList::less (ASCII case folded, then the bytes), or by the folded
// texts alone, stable, worked out on several threads for long lists.

#include <cstddef>
#include <string>
#include <vector>

namespace tv {

// How texts that differ only in ASCII letter case are ordered: by their bytes (as
// RecordList::less), or kept in their order (a sorted list box that ignores case).
enum class CaseTies { ByBytes, Kept };

// order[k] is the position of the k-th text in RecordList::less order (with CaseTies::Kept:
// in the order of the folded texts); equal texts keep their order. The work is cut into
// pieces for up to `workers` threads (as Session::workers: 0 the machine's, at most 8); the
// order does not depend on how many.
std::vector<std::size_t> SortedOrder(const std::vector<const std::string*>& texts, int workers,
                                     CaseTies ties = CaseTies::ByBytes);

}  // namespace tv
