#pragma once
// The settings store's projection routines and the status texts.

namespace tv {

class Session;

void regoku(Session& s);
void regyaz(Session& s);
void regUpdate(Session& s);
// Status panels 0 and 1: criterion and zone texts.
void Sbyaz(Session& s);
// Status panel 2's progress (clamped to 0..100).
void sbarpercent(Session& s, int value);

}  // namespace tv
