// The RAW dialects and the RW5 family's other controllers of the big-job generator: per point
// the records each dialect writes for a shot (time, station, quality, position, point), a
// base station per site.
#include <cmath>
#include <cstdio>
#include <string>

#include "bench/support/big_jobs.h"

namespace tv::bench {

namespace {

// Factor for the writers that give angles in radians with 11 decimals: 40.5 degrees becomes
// 0.70685834706. One unit in that last place is well under a millimetre on the ground.
// WriteCsvsRaw applies it to the shot but leaves the base in degrees, so check the single field
// before changing an argument.
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180;

// "2024Y05M14D07H30M10S" of the shot's local time.
std::string Stamp(const JobPoint& p) {
    // Seconds since midnight, split by integer division: 27010 gives 27010 / 3600 = 7 hours, 27010
    // / 60 % 60 = 30 minutes and 27010 % 60 = 10 seconds, so the text ends in 07H30M10S.
    const int t = p.secondOfDay;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04dY%02dM%02dD%02dH%02dM%02dS", p.year, p.month, p.day, t / 3600, t / 60 % 60,
                  t % 60);
    return buf;
}

// "Y2024M05D14H07M30S10": each figure after its letter.
std::string LetterFirstStamp(const JobPoint& p) {
    // Same split of the day's seconds as in Stamp. The letter M occurs twice, for the month and
    // for the minutes, so the two differ only by their place in the text.
    const int t = p.secondOfDay;
    char buf[64];
    std::snprintf(buf, sizeof buf, "Y%04dM%02dD%02dH%02dM%02dS%02d", p.year, p.month, p.day, t / 3600, t / 60 % 60,
                  t % 60);
    return buf;
}

// A number with a decimal comma.
std::string Comma(double v, int decimals) {
    // The number is rounded and padded by printf first and its point exchanged afterwards: 1234.5
    // with 3 decimals becomes "1234.500", then "1234,500". The records also separate their fields
    // with commas, so such a value spans two comma-separated pieces.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string out = buf;
    for (char& c : out)
        if (c == '.') c = ',';
    return out;
}

// "40:30:30.12345" of an angle: the parts of its "dd.mmssfffff" text.
std::string ColonDms(double degrees) {
    // Cuts the packed text at fixed distances from its point: "40.303012345" gives "40", then "30"
    // and "30" from the four digits behind the point, then "12345" as the fraction of the seconds.
    // The text must hold a point with at least four digits after it; with fewer, the last substr
    // starts past the end and throws std::out_of_range.
    const std::string packed = DmsText(degrees);
    const std::size_t point = packed.find('.');
    return packed.substr(0, point) + ":" + packed.substr(point + 1, 2) + ":" + packed.substr(point + 3, 2) + "." +
           packed.substr(point + 5);
}

// The RW5 job's first line and the date line of a shot ("--DT05-14-2024").
constexpr const char* kRw5JobLine = "JB,NMBUYUK,DT05-14-2024,TM07:30:00\r\n";
// The order of day and month is the caller's choice: 14 May 2024 is "--DT05-14-2024" with dayFirst
// false and "--DT14-05-2024" with it true. The line brings its own CR LF, so callers append it
// without adding one.
std::string DateLine(const JobPoint& p, bool dayFirst) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "--DT%02d-%02d-%04d\r\n", dayFirst ? p.day : p.month, dayFirst ? p.month : p.day,
                  p.year);
    return buf;
}
// Second 27010 of the day gives "--TM07:30:10" with its CR LF. The callers put it last in a shot's
// records, so it also ends the shot.
std::string TimeLine(const JobPoint& p) {
    const int t = p.secondOfDay;
    char buf[32];
    std::snprintf(buf, sizeof buf, "--TM%02d:%02d:%02d\r\n", t / 3600, t / 60 % 60, t % 60);
    return buf;
}

}  // namespace

// The GPS record carries name, position, height and code together; precision, date and time follow
// as "--" lines that don't repeat the name, so they belong to the point before them.
void WriteLandStarRw5(const std::filesystem::path& file, long points) {
    const std::string head = std::string(kRw5JobLine) +
                             "--LandStar Version 8.0\r\n--ZOLT\r\n--Antenna Type: [X],RA0.0790m,SHMP0.0440m,L10.0700m\r\n"
                             "LS,HR2.000\r\n";
    WriteEachPoint(file, points, head.c_str(), "", [](OutFile& out, const JobPoint& p) {
        // The base is written once, ahead of the site's first shot. The GPS records don't name
        // their base, so the order of the records is what ties a shot to it.
        if (p.newSite)
            out.printf("BP,PNB%ld,LA%.9f,LN%.9f,EL%.3f,AG1.500\r\n", p.site, p.baseLat, p.baseLon, p.baseHeight);
        // The strings returned by DateLine and TimeLine are temporaries that live until this call
        // ends, which is long enough for their c_str() pointers. Arguments must keep the order of
        // the format, which runs over several lines.
        out.printf("GPS,PN%s,LA%.9f,LN%.9f,EL%.3f,--%s\r\n"
                   "--HSDV:%.3f, VSDV:%.3f, STATUS:FIXED, SATS:%d, AGE:1.0, PDOP:%.1f\r\n%s%s",
                   p.name.c_str(), p.lat, p.lon, p.height, p.code.c_str(), p.hrms, p.vrms, p.satellites, p.pdop,
                   DateLine(p, false).c_str(), TimeLine(p).c_str());
    });
}

// Positions are written as DmsText gives them, degrees, minutes and seconds packed behind one
// point, not as the decimal degrees of WriteLandStarRw5. Both use the same LA and LN tags, so the
// header's program name is what tells the two notations apart.
void WriteMSurveyRw5(const std::filesystem::path& file, long points) {
    const std::string head = std::string(kRw5JobLine) + "--M-Survey Version 1.0\r\nLS,HR2.000\r\n";
    WriteEachPoint(file, points, head.c_str(), "", [](OutFile& out, const JobPoint& p) {
        long long week, second;
        // Fills week and second, which have no value before this call, so it has to come before
        // the records that print them.
        GpsTime(p, week, second);
        if (p.newSite)
            out.printf("--Dahili Radyo\r\nBP,PNB%ld,LA%s,LN%s,EL%.3f,AG1.500\r\n", p.site, DmsText(p.baseLat).c_str(),
                       DmsText(p.baseLon).c_str(), p.baseHeight);
        // The GT line repeats the point's name and holds its time span in milliseconds of the GPS
        // week, one second long: second 199810 gives ST199810000 and ET199811000.
        out.printf("GPS,PN%s,LA%s,LN%s,EL%.3f,--%s\r\n--GT,PN%s,SW%lld,ST%lld,EW%lld,ET%lld\r\n"
                   "--HSDV:%.3f, VSDV:%.3f, STATUS:FIXED, SATS:%d, AGE:1.0, PDOP:%.1f\r\n",
                   p.name.c_str(), DmsText(p.lat).c_str(), DmsText(p.lon).c_str(), p.height, p.code.c_str(),
                   p.name.c_str(), week, second * 1000, week, second * 1000 + 1000, p.hrms, p.vrms, p.satellites,
                   p.pdop);
    });
}

// Two notations meet in one record: heights and precisions have a decimal comma, while the seconds
// of an angle keep a point, as in "LA40:30:30.12345,N". The letters N and E are fixed text, so the
// records suit northern latitudes and eastern longitudes.
void WriteHiSurveyRw5(const std::filesystem::path& file, long points) {
    const std::string head = std::string(kRw5JobLine) + "--Hi-Survey Version 2.0\r\n--RTK Method: UHF\r\n";
    WriteEachPoint(file, points, head.c_str(), "", [](OutFile& out, const JobPoint& p) {
        if (p.newSite)
            out.printf("BP,PNB%ld,LA%s,N,LN%s,E,EL%s,AG1.500\r\n--Rover Antenna Heigt: 1.800\r\n", p.site,
                       ColonDms(p.baseLat).c_str(), ColonDms(p.baseLon).c_str(), Comma(p.baseHeight, 3).c_str());
        // The satellite pair is the point's count and two more, so 14 gives "14/16". The date line
        // is day first here, although the job line taken from kRw5JobLine has the month first.
        out.printf("PN%s,LA%s,N,LN%s,E,EL%s\r\n--HRMS:%s\r\n--VRMS:%s\r\n"
                   "--STATUS:FIXED, SATS:%d/%d, AGE:1, PDOP:%s\r\n%s%s",
                   p.name.c_str(), ColonDms(p.lat).c_str(), ColonDms(p.lon).c_str(), Comma(p.height, 3).c_str(),
                   Comma(p.hrms, 3).c_str(), Comma(p.vrms, 3).c_str(), p.satellites, p.satellites + 2,
                   Comma(p.pdop, 1).c_str(), DateLine(p, true).c_str(), TimeLine(p).c_str());
    });
}

// Angles and decimal commas are as in WriteHiSurveyRw5, but the shot's date stands year first in a
// line of its own, and the time appears there and again in the closing TimeLine.
void WriteSatlabJob(const std::filesystem::path& file, long points) {
    WriteEachPoint(file, points,
                   "--Satlab Geosolutions, SatSurv 2.0\r\n"
                   "--Antenna Type: [SL700],RA0.1300m,SHMP0.0000m,L10.0800m,L20.1000m\r\n--RTK Method: UHF RTCM\r\n",
                   "", [](OutFile& out, const JobPoint& p) {
                       const int t = p.secondOfDay;
                       // The base has its bare site number as its id, and the shots repeat it
                       // after "Base ID read at rover:", so a shot names its base besides
                       // following it.
                       if (p.newSite)
                           out.printf("BS%ld,BASE%ld,LA%s,N,LN%s,E,EL%s,AG1.500\r\n", p.site, p.site,
                                      ColonDms(p.baseLat).c_str(), ColonDms(p.baseLon).c_str(),
                                      Comma(p.baseHeight, 3).c_str());
                       // The first satellite figure is half the count, rounded down, and the
                       // second the whole count: 15 gives "7/15".
                       out.printf("PN%s,LA%s,N,LN%s,E,EL%s\r\n--%04d/%02d/%02d %02d:%02d:%02d,Base ID read at rover:%ld\r\n"
                                  "--HRMS:%s\r\n--VRMS:%s\r\n--STATUS:RTK_FIXED, SATS:%d/%d, AGE:1, PDOP:%s\r\n"
                                  "--Rover Antenna Height:2.000\r\n%s",
                                  p.name.c_str(), ColonDms(p.lat).c_str(), ColonDms(p.lon).c_str(),
                                  Comma(p.height, 3).c_str(), p.year, p.month, p.day, t / 3600, t / 60 % 60, t % 60,
                                  p.site, Comma(p.hrms, 3).c_str(), Comma(p.vrms, 3).c_str(), p.satellites / 2,
                                  p.satellites, Comma(p.pdop, 1).c_str(), TimeLine(p).c_str());
                   });
}

// The point's name comes last: statistics, time and position are written first and belong to the
// GS line that follows them. A change of this order would attach them to the wrong point.
void WriteFieldGeniusRaw(const std::filesystem::path& file, long points) {
    WriteEachPoint(file, points, "--FieldGenius 2013 GNSS\r\nAH,DCSLANT,HT1.800,TY0,PC1.880\r\n", "",
                   [](OutFile& out, const JobPoint& p) {
                       long long week, second;
                       GpsTime(p, week, second);
                       // The base takes two records under the same name, BP with its position and
                       // GS with its height, the GS one with an empty code after the dashes.
                       if (p.newSite)
                           out.printf("BP,PNB%ld,LA%.9f,LN%.9f,EL%.3f\r\nGS,PNB%ld,N 0,E 0,EL%.3f,--\r\n", p.site,
                                      p.baseLat, p.baseLon, p.baseHeight, p.site, p.baseHeight);
                       // N and E are literal zeros, so the position can be had from the EP line
                       // alone, while the height stands in GS and not in EP.
                       out.printf("--GNSS Statistics RT: Epo=1 Solution=RTK Fixed, Pdop_Av=%.1f, NSats=%d, "
                                  "HorzRMS=%.3fm, VertRMS=%.3fm, Corr=RTCM\r\n"
                                  "--PP Time: GPSWeekNo=%lld TOW_secs=%lld\r\nEP,TM,LA%.9f,LN%.9f\r\n"
                                  "GS,PN%s,N 0,E 0,EL%.3f,--%s\r\n",
                                  p.pdop, p.satellites, p.hrms, p.vrms, week, second, p.lat, p.lon, p.name.c_str(),
                                  p.height, p.code.c_str());
                   });
}

// Latitudes and longitudes are in radians for base and shot alike, unlike the degrees of
// WriteFieldGeniusRaw under the same LA and LN tags.
void WriteJobFvRaw(const std::filesystem::path& file, long points) {
    WriteEachPoint(file, points, "JOB,FV2.00,NMBUYUK\r\nNTE,Corrections over the radio link\r\n", "",
                   [](OutFile& out, const JobPoint& p) {
                       const int t = p.secondOfDay;
                       // The shots below repeat this record's NTB name, which links them to their
                       // base. The base height has an "m" after it; the shot's height has none.
                       if (p.newSite)
                           out.printf("TTovo_BASE,NTB%ld,PNT,NMREF%ld,x,y,LA%.11f,LN%.11f,EL%.3fm\r\n", p.site, p.site,
                                      p.baseLat * kRadiansPerDegree, p.baseLon * kRadiansPerDegree, p.baseHeight);
                       // The satellites are split into GP and GL so that the two add up to the
                       // count even when it is odd: 15 gives GP7 and GL8.
                       out.printf("GPS,DT%04d-%02d-%02d,TM%02d:%02d:%02d,NTB%ld,PN%s,CD%s,LA%.11f,LN%.11f,EL%.3f,"
                                  "AH1.800,BH1.500\r\n"
                                  "QTY,EP1,GP%d,GL%d,BD0,X1,X2,X3,PD%.1f,X4,HR%.3f,VR%.3f,FIXED\r\n",
                                  p.year, p.month, p.day, t / 3600, t / 60 % 60, t % 60, p.site, p.name.c_str(),
                                  p.code.c_str(), p.lat * kRadiansPerDegree, p.lon * kRadiansPerDegree, p.height,
                                  p.satellites / 2, p.satellites - p.satellites / 2, p.pdop, p.hrms, p.vrms);
                   });
}

// GS opens the shot here, so the lines after it, up to the next GS, describe the point it names.
void WriteHcvsRaw(const std::filesystem::path& file, long points) {
    WriteEachPoint(file, points, "HCVS,V2.1,BUYUK\r\n", "", [](OutFile& out, const JobPoint& p) {
        // The base is repeated with each shot, so newSite plays no part. Base and shot angles are
        // both in radians, and PR is twice the horizontal figure: 0.012 gives PR0.024.
        out.printf("GS,PN%s,x,y,EL%.3f\r\n"
                   "HCRV,TM--%s,LA--%.11f,LO--%.11f,a,b,EP--1,GP--%d,GL--%d,TS--0\r\n"
                   "HCBS,BSNMREF%ld,a,b,c,LA--%.11f,LO--%.11f,EL--%.3f\r\n"
                   "EP,a,b,c,d,HR%.3f,VR%.3f\r\nHCDP,PD:%.1f\r\nAH,x,AH1.800\r\nHCAD,CD--%s,x,PR%.3f\r\n",
                   p.name.c_str(), p.height, Stamp(p).c_str(), p.lat * kRadiansPerDegree, p.lon * kRadiansPerDegree,
                   p.satellites / 2, p.satellites - p.satellites / 2, p.site, p.baseLat * kRadiansPerDegree,
                   p.baseLon * kRadiansPerDegree, p.baseHeight, p.hrms, p.vrms, p.pdop, p.code.c_str(), p.hrms * 2);
    });
}

// Close to WriteHcvsRaw, but the shot's height stands in HCRV rather than GS, and the base name is
// a field of its own after "BS".
void WriteCsvsRaw(const std::filesystem::path& file, long points) {
    WriteEachPoint(file, points, "CSVS,VS2.0,BUYUK\r\n", "", [](OutFile& out, const JobPoint& p) {
        // Units differ within one shot: HCRV has radians with 11 decimals, HCBS has degrees with
        // 10. The base height also precedes its angles, so the arguments don't follow the order
        // used for the shot.
        out.printf("GS,PN%s,x,y\r\n"
                   "HCRV,TM--%s,LA--%.11f,LO--%.11f,EL--%.3f,x,EP--1,GP--%d,GL--%d\r\n"
                   "HCBS,BS,REF%ld,a,b,EL--%.3f,LA--%.10f,LO--%.10f,c,d,AH--1.500\r\n"
                   "EP,a,b,c,d,HR%.3f,VR%.3f\r\nHCDP,PD:%.1f\r\nAH,x,AH1.800\r\nHCAD,CD--%s,x,PR%.3f\r\n",
                   p.name.c_str(), Stamp(p).c_str(), p.lat * kRadiansPerDegree, p.lon * kRadiansPerDegree, p.height,
                   p.satellites / 2, p.satellites - p.satellites / 2, p.site, p.baseHeight, p.baseLat, p.baseLon,
                   p.hrms, p.vrms, p.pdop, p.code.c_str(), p.hrms * 2);
    });
}

void WriteSurvXRaw(const std::filesystem::path& file, long points) {
    WriteEachPoint(file, points,
                   "--SurvX Version 5.0\r\n--Antenna: Desc=ANT1,a,b,c,d,e,NGS_L1=70.0mm\r\n"
                   "AH,DCSLANT,HT1.800,TY0,PC1.880\r\n",
                   "", [](OutFile& out, const JobPoint& p) {
                       long long week, second;
                       GpsTime(p, week, second);
                       // The base gets a start time 60 seconds before the site's first shot: with
                       // the shot at second 199810 it is 199750. Its own GS line closes the base's
                       // records before the shot's begin.
                       if (p.newSite)
                           out.printf("BP,PNREF%ld,LA%.9f,LN%.9f,EL%.3f,Radyo\r\n"
                                      "--PP Time: StartWeek=%lld,StartSec=%lld\r\nGS,PNREF%ld,N 0,E 0,EL%.3f --BASE\r\n",
                                      p.site, p.baseLat, p.baseLon, p.baseHeight, week, second - 60, p.site,
                                      p.baseHeight);
                       // Several values are written twice from the same fields: the position in
                       // HCRV and EP, the satellites in HCSV and NSats, the PDOP in the statistics
                       // and HCDP. HCTM holds the second of the week without the week, which
                       // stands in the line above.
                       out.printf("--PP Time: StartWeek=%lld,StartSec=%lld\r\n"
                                  "HCRV,HCTM%lld,HCLA%.9f,HCLO%.9f,HCEH%.3f,HCX,HCEP1,HCX,HCX,HCSV%d\r\n"
                                  "--GNSS Statistics RT: Epo=1,Solution=RTK FIXED,Pdop_Av=%.1f,NSats=%d,"
                                  "HorzRMS=%.3fm,VertRMS=%.3fm\r\n"
                                  "EP,TM,LA%.9f,LN%.9f,EL%.3f,HR%.3f,X,X,VR%.3f\r\nHCDP,PDP%.1f\r\n"
                                  "GS,PN%s,N 0,E 0,EL%.3f --%s\r\n",
                                  week, second, second, p.lat, p.lon, p.height, p.satellites, p.pdop, p.satellites,
                                  p.hrms, p.vrms, p.lat, p.lon, p.height, p.hrms, p.vrms, p.pdop, p.name.c_str(),
                                  p.height, p.code.c_str());
                   });
}

void WriteSurPadRaw(const std::filesystem::path& file, long points) {
    WriteEachPoint(file, points,
                   "--SurPad Ver 7\r\n--Antenna: Desc=ANT,a,b,c,d,e,NGS_L1=34.7mm\r\n"
                   "AH,DCSLANT,HT1.600,TY0,OF0.120\r\n--DataLink=Radio\r\n",
                   "", [](OutFile& out, const JobPoint& p) {
                       // The AH line just before GS gives an antenna height of 1.800 where the
                       // header gave 1.600, so the job shows which of them a reader takes. GS has
                       // a plain X in place of the height, leaving EP as its source.
                       out.printf("HCRV,HCTM%s,x,x,x,x,HCEP1,x,x,HCSV%d\r\n"
                                  "HCBS,BS_NAME: REF%ld,x,x,HT=%.3f,LAT=%.9f,LON=%.9f\r\n"
                                  "--GNSS Statistics RT: Epo=1,Solution=RTK FIXED\r\n"
                                  "EP,TM,LA%.9f,LN%.9f,EL%.3f,HR%.3f,X,VR%.3f\r\nHCDP,PDP%.1f\r\n"
                                  "AH,DCSLANT,HT1.800,TY0,OF0.120\r\nGS,PN%s,N 0,E 0,X,--%s\r\n",
                                  Stamp(p).c_str(), p.satellites, p.site, p.baseHeight, p.baseLat, p.baseLon, p.lat,
                                  p.lon, p.height, p.hrms, p.vrms, p.pdop, p.name.c_str(), p.code.c_str());
                   });
}

void WriteDiMapRaw(const std::filesystem::path& file, long points) {
    // GS stands in the middle of the shot: HCRV comes before it, while base, precision and
    // solution follow it. The antenna height is 1.650 ahead of GS and 1.800 after it, so the order
    // of the lines decides which value counts for a point.
    WriteEachPoint(file, points, "--DiMap Pro 3.1\r\n--dDataLink=Radio UHF\r\n", "", [](OutFile& out, const JobPoint& p) {
        out.printf("HCRV,HCTM%s,LAT:%.9f,LON:%.9f,HGT:%.3f,X,EPO:1,A,B,SAT:%d\r\nAH,DC,HT1.650,TY0\r\n"
                   "GS,PN%s,N 0,E 0,EL%.3f,--%s\r\nHCBS,BSBaseID=REF%ld,X,Y,HT=%.3f,LAT=%.9f,LON=%.9f\r\n"
                   "AH,DC,HT1.800,TY0\r\n"
                   "EP,TM,LA%.9f,LN%.9f,EL%.3f,HR%.3f,XA,RV%.3f,XB\r\nHCDP,PD:%.1f\r\n"
                   "--GNSS Statistics RT: RTK FIXED t1 t2 t3 t4 t5 t6 t7 t8 t9 t10 Correction=RTCM3\r\n"
                   "Initialization time: 1 s\r\n",
                   LetterFirstStamp(p).c_str(), p.lat, p.lon, p.height, p.satellites,
                   p.name.c_str(), p.height, p.code.c_str(), p.site, p.baseHeight, p.baseLat, p.baseLon, p.lat, p.lon,
                   p.height, p.hrms, p.vrms, p.pdop);
    });
}

void WriteSurveyMasterRaw(const std::filesystem::path& file, long points) {
    WriteEachPoint(file, points,
                   "--Survey Master 8.2\r\nAH,DC,HT1.800,TY0,PC1.950\r\n--Antenna: Desc=SM8,a,b,c,d,e,NGS_L1=65.4mm\r\n",
                   "", [](OutFile& out, const JobPoint& p) {
                       long long week, second;
                       GpsTime(p, week, second);
                       // The time span is in whole seconds, from 199810 to 199811 for example, not
                       // milliseconds as in WriteMSurveyRw5. The base has no record of its own;
                       // its name and position travel in the statistics line of the shot, and GS
                       // holds letters where coordinates would stand.
                       out.printf("--PP Time: StartWeek=%lld,StartSec=%lld,EndWeek=%lld, EndSec=%lld\r\n"
                                  "EP,TM,LA%.9f,LN%.9f,EL%.3f\r\n"
                                  "--GNSS Statistics RT: Epo=1,Solution=Fixed,Pdop_Av=%.1f,NSats=%d,HorzRMS=%.3fm,"
                                  "VertRMS=%.3fm,RefID=REF%ld,RefLat=%.9f,RefLon=%.9f,RefHgt=%.3fm,Corr=RTCM3\r\n"
                                  "GS,PN%s,X,Y,Z,--%s\r\n",
                                  week, second, week, second + 1, p.lat, p.lon, p.height, p.pdop, p.satellites, p.hrms,
                                  p.vrms, p.site, p.baseLat, p.baseLon, p.baseHeight, p.name.c_str(), p.code.c_str());
                   });
}

// The header's AH line carries two antenna heights, 1.500 and 1.800, and its BP names no base; the
// base comes with the shots in HCBS.
void WriteSurProRaw(const std::filesystem::path& file, long points) {
    WriteEachPoint(file, points,
                   "--SurPro 5.0 GNSS\r\nHCAT,ANT T300 Plus\r\nAH,DC1,HT1.500,AH,DC2,HT1.800\r\n"
                   "BP,PN,Link=Dahili Radyo\r\n",
                   "", [](OutFile& out, const JobPoint& p) {
                       long long week, second;
                       GpsTime(p, week, second);
                       // The ".0" after the seconds is literal text behind a whole number. The
                       // name appears in HCRV and again in GS, which holds nothing else, and the
                       // point's code is not written in this dialect.
                       out.printf("--PP Time: GPSWeekNo=%lld,TOW_secs=%lld.0\r\n"
                                  "HCBS,NAM=REF%ld,a,b,c,LAT=%.9f,LON=%.9f,HGT=%.3f\r\n"
                                  "--GNSS Statistics RT: Epo=1,SolutionType=FIXED,Pdop_Av=%.1f,NSats=%d,"
                                  "HorzRMS=%.3fm,VertRMS=%.3fm,MountPoint=RTCM32\r\n"
                                  "HCDP,PD=%.1f\r\nHCRV,P%s,LAT=%.9f,LON=%.9f,HGT=%.3f\r\nGS,PN%s\r\n",
                                  week, second, p.site, p.baseLat, p.baseLon, p.baseHeight, p.pdop, p.satellites,
                                  p.hrms, p.vrms, p.pdop, p.name.c_str(), p.lat, p.lon, p.height, p.name.c_str());
                   });
}

void WriteNuwaRaw(const std::filesystem::path& file, long points) {
    // Unlike the other writers, this one takes the code from codeUtf8 instead of code, so its
    // files differ in text encoding wherever a code has letters outside ASCII. The time of week is
    // in milliseconds: second 199810 is written as 199810000.
    WriteEachPoint(file, points, "--Nuwa Version 2.1\r\nAH,DCSLANT,HT1.800\r\n", "", [](OutFile& out, const JobPoint& p) {
        long long week, second;
        GpsTime(p, week, second);
        // The base record is written at a new site and the shots don't name it, so they depend on
        // following it.
        if (p.newSite)
            out.printf("HCBS,BSNMName=REF%ld,x,y,HGT=%.3f,LAT=%.9f,LON=%.9f\r\n", p.site, p.baseHeight, p.baseLat,
                       p.baseLon);
        // The epoch count holds one epoch more than the point was measured with.
        out.printf("--PP Time: GPSWeekNo=%lld TOW_msec=%lld\r\n"
                   "--GNSS Statistics RT: Epo=2 Solution=RTK Fixed, Pdop_Av=%.1f, NSats=%d, HorzRMS=%.3fm, "
                   "VertRMS=%.3fm, Corr=CMR\r\nEP,TM,LA%.9f,LN%.9f,EL%.3f\r\nGS,PN%s,N 0,E 0,EL%.3f,--%s\r\n",
                   week, second * 1000, p.pdop, p.satellites, p.hrms, p.vrms, p.lat, p.lon, p.height, p.name.c_str(),
                   p.height, p.codeUtf8.c_str());
    });
}

void WriteSpodRaw(const std::filesystem::path& file, long points) {
    // The header's heights have decimal commas too, "HT1,800", in keeping with the shots.
    WriteEachPoint(file, points, "Model=SPod V1\r\nAH,DCSLANT,HT1,800,TY0,PC1,880\r\n", "", [](OutFile& out, const JobPoint& p) {
        long long week, second;
        GpsTime(p, week, second);
        // Decimal commas stand between comma-separated fields: a height of 123.456 gives
        // "EL123,456,--" and then the code, so splitting at commas alone cuts the value in two.
        // The statistics line separates its figures with spaces instead. The base is repeated in
        // HCBS with each shot.
        out.printf("--GNSS Statistics RT: Epo=1 Solution=RTK Fixed Pdop_Av=%s NSats=%d HorzRMS=%sm VertRMS=%sm "
                   "Corr=CMR Mount=NEAR\r\n--PP Time: GPSWeekNo=%lld TOW_secs=%lld\r\n"
                   "HCBS,NAM=REF%ld,a,b,c,d,e,f,LAT=%s,LON=%s,HGT=%s\r\nEP,TM,LA%s,LN%s,EL%s\r\n"
                   "GS,PN%s,N 0,000,E 0,000,EL%s,--%s\r\n",
                   Comma(p.pdop, 1).c_str(), p.satellites, Comma(p.hrms, 3).c_str(), Comma(p.vrms, 3).c_str(), week,
                   second, p.site, Comma(p.baseLat, 9).c_str(), Comma(p.baseLon, 9).c_str(),
                   Comma(p.baseHeight, 3).c_str(), Comma(p.lat, 9).c_str(), Comma(p.lon, 9).c_str(),
                   Comma(p.height, 3).c_str(), p.name.c_str(), Comma(p.height, 3).c_str(), p.code.c_str());
    });
}

}  // namespace tv::bench
