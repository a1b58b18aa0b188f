#include "main/core/geoid.h"

#include "main/core/session.h"

namespace tv {

double GeoidUndulation(Session&, double, double, double) { return 0; }

}  // namespace tv
