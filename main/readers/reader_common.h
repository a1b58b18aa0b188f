#pragma once
// Small steps several readers share.

#include "main/core/datetime.h"
#include "main/core/records.h"

namespace tv {

// The fixed values of a navigation-receiver point (GPX, UPT and LOG files): no network,
// single-point positions, no precision figures, ten satellites, stamped with the given time.
void SetNavigationPointValues(CurrentRecord& r, DateTime now);

}  // namespace tv
