#pragma once
// GPS time and the small shared routines every part of the program calls.

#include <filesystem>
#include <string>

#include "main/core/datetime.h"
#include "main/core/ports.h"

namespace tv {

struct CurrentRecord;

struct GpsWeekResult {
    int week = 0;           // folded to 10 bits, sign kept
    long long seconds = 0;  // seconds of the week
    DateParts parts;        // the date's parts and day of the year
};

GpsWeekResult DateToGpsWeek(DateTime t);
// Sets rec.date and rec.time from the result.
DateTime GpsWeekToDate(int week, long long secondsOfWeek, const ClockPort& clock, CurrentRecord& rec);
// Raises ConversionError when the text is not a number.
std::string UnixTextToDateText(const std::string& text, const ClockPort& clock, CurrentRecord& rec);
int MeridianToZoneIndex(int centralMeridian);
double GridBearing(double targetNorthing, double targetEasting, double standNorthing, double standEasting);
// UTF-8 to code page 1254 (unconvertible characters become '?', non-spacing marks dropped).
std::string WideToAnsi1254(const std::string& wide);
bool NearlyEqual(double a, double b);
double RmsOfSix(double v1, double v2, double v3, double v4, double v5, double v6);

struct VersionParts {
    std::string major, minor, release;  // two-digit texts
};
std::string ProgramVersionText(VersionParts* parts = nullptr);

// The per-user private temporary folder (mode 0700), created when missing; ends in a separator.
std::filesystem::path TempPath();
// The per-user data folder for files the program keeps beside itself when its own folder is not writable.
std::filesystem::path UserDataPath();

int MessageBoxWide(DialogPort& dialogs, const std::string& text, const std::string& caption, unsigned flags);
// One GPX line for a point text "name lat lon ele"; uses rec's date/time/baseName/latitude/longitude/ellHeight as scratch.
std::string GpxPointLine(const std::string& pointText, const ClockPort& clock, CurrentRecord& rec);

}  // namespace tv
