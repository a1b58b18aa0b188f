#include "main/core/settings.h"

#include "main/core/session.h"

namespace tv {

void regoku(Session&) {}
void regyaz(Session&) {}
void regUpdate(Session&) {}
void Sbyaz(Session&) {}
void sbarpercent(Session& s, int value) { s.status().setProgress(value < 0 ? 0 : (value > 100 ? 100 : value)); }

}  // namespace tv
