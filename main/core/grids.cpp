#include "main/core/grids.h"

#include "main/core/session.h"

namespace tv {

void Doldur(Session& s) { s.views().recordsChanged(); }
void GpsGrid(Session& s) { s.views().recordsChanged(); }

}  // namespace tv
