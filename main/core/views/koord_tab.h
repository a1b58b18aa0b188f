#pragma once
// The Koordinat tab: the coordinate list in the chosen output datum, type, zone and format.
//
// KoordTab turns the coordinate list (ListBox2, built by Doldur) into the working lists
// LB0 (grid), LB2 (geographic, ITRF), LB3 (geocentric, ITRF); Cevir fills ListBox2 from them
// for the output choices of Session::koord. The project's zone in Session::proj is only
// read here: the output zone, the output datum and its shift live on a working copy, so
// an output choice never changes how the records' grid coordinates are read.

#include <functional>
#include <string>
#include <vector>

#include "main/core/geodesy/geodesy.h"
#include "main/core/settings/settings.h"
#include "main/core/project/text_lines.h"

namespace tv {

class Session;

enum KoordDatum : int { KoordItrf = 0, KoordEd50 = 1, KoordCustom = 2 };
enum KoordType : int { KoordGeographic = 0, KoordCartesian = 1, KoordGrid = 2 };
enum KoordOrder : int { KoordPtENh = 0, KoordPtNEh = 1, KoordENhPt = 2 };
enum KoordDegree : int { KoordDegreeNone = -1, KoordDecimal = 0, KoordDms = 1, KoordGpx = 2 };

// An output datum: its ellipsoid and the seven-parameter shift from ITRF (rotations in
// radians, scale factor, shifts in metres), with the X' = D + mu*X + rotation terms of Cevir.
struct OutputDatum {
    long double a = 6378137.0L;
    long double f = 1.0L / 298.257223563L;
    ProjectionState::OutputShift shift;  // scale 0 means: no shift (ITRF)
    // The custom datum's false easting, false northing and scale ("cFE", "cFN", "cSF").
    bool ownFalseEasting = false;
    long double falseEasting = 500000, falseNorthing = 0, scaleFactor = 1;
};

// The ED50 row: international ellipsoid and the fixed shift.
OutputDatum Ed50Datum();
// The custom datum from the twelve stored texts; raises ConversionError for an unreadable
// number and MathError for an unusable ellipsoid (radius not above 0, 1/f not above 1).
OutputDatum CustomDatumFromSettings(const CustomDatumSettings& values);

// Working lists and state of the tab besides the choices (Session::koord).
struct KoordTabData {
    TextLines lb0;                 // grid list: name,E,N,h,rest
    TextLines lb2;                 // geographic list: name,lat,lon,h,code
    TextLines lb3;                 // geocentric list: name,X,Y,Z,code
    std::vector<std::string> lb5;  // shifted geographic list (ED50 and custom)
    bool listSorted = true;        // ListBox2 kept sorted as text
    bool listUtf8 = false;         // ListBox2 holds the GPX document, UTF-8 encoded
    // The central meridian of the output zone (the zone list's choice).
    long double outputMeridian = 0;
    // The custom datum as last confirmed.
    OutputDatum custom;
    bool customSet = false;

    // The custom-datum dialog TFormParam: shows the values, returns true on OK with the
    // values edited. Not set: the choice is cancelled.
    std::function<bool(Session&, CustomDatumSettings&)> askDatumParameters;
    // The view shows the choices and the list again / puts the focus on the list.
    std::function<void(Session&)> changed;
    std::function<void(Session&)> focusList;
};

// Sets the Koordinat tab's steps into Doldur and PageChange (Session::grids.later).
void InstallKoordTab(Session& s);

// Rebuilds the working lists from ListBox2 and runs Cevir.
void KoordTab(Session& s);
// Fills ListBox2 from the working lists for the current choices.
void Cevir(Session& s);

// The change events of the output choices; the view sets the new value in Session::koord
// first (cbDatum, cbTip, cbZonIndex, rgDilim, rgDer, rgTip), then calls the handler.
void cbDatumChange(Session& s);
void cbTipChange(Session& s);
void cbZonChange(Session& s);
void rgDilimClick(Session& s);
void rgDerClick(Session& s);
void rgTipClick(Session& s);

// The Koordinat tab's own steps of a tab change (PageChange) and the reset of the output
// choices after a rebuild.
void KoordinatShown(Session& s);
void ResetOutputChoices(Session& s);

// The central meridian of a zone list text (" 33°E Z36" -> 33, " 96°W" -> -96, "180°" -> 180).
long double ZoneTextMeridian(const std::string& zoneText);
// The zone list's selected text, or empty.
std::string SelectedZoneText(const Session& s);

// Asks the central meridian of grid input until the answer is a multiple of 3 in
// [-177, 180] and sets the projection state of the zone mode for it (status panel 1).
// Cancel keeps the zone as it was and returns false.
bool domsor(Session& s);

}  // namespace tv
