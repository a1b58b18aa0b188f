#pragma once
// The project's views as data: the RTK grid rows, the Poligon and Detay grids, the coordinate list.

namespace tv {

class Session;

// Rebuilds the coordinate list, the Poligon and Detay grids and the later views from the record list.
void Doldur(Session& s);
// Fills the RTK grid from the record list.
void GpsGrid(Session& s);

}  // namespace tv
