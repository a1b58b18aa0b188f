#include "bench/support/big_jobs.h"

#include <cmath>
#include <cstdarg>
#include <stdexcept>

#include "main/core/geodesy/geodesy.h"

namespace tv::bench {

namespace {

constexpr double kMetresPerDegree = 111320.0;
constexpr double kPi = 3.14159265358979323846;

struct Code {
    const char* cp1254;
    const char* utf8;
};
// Codes a surveyor gives in a parcel survey (the Turkish letters in both encodings).
constexpr Code kCodes[] = {
    {"K\xD6\xDE" "E", "K\xC3\x96\xC5\x9E" "E"}, {"DUVAR", "DUVAR"}, {"YOL", "YOL"},
    {"A\xD0" "A\xC7", "A\xC4\x9E" "A\xC3\x87"}, {"B\xDDNA", "B\xC4\xB0NA"}, {"\xDDN\xDE", "\xC4\xB0N\xC5\x9E"},
    {"ELK", "ELK"}, {"SINIR", "SINIR"}, {"\xC7\x45\xDDT", "\xC3\x87" "E\xC4\xB0T"}, {"KANAL", "KANAL"},
};

constexpr std::size_t kCodeCount = sizeof kCodes / sizeof kCodes[0];

int DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

PointStream::PointStream(unsigned long long seed) : state_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {
    p_.secondOfDay = 7 * 3600 + 1800;
}

double PointStream::uniform() {
    // SplitMix64: fast, and the same on every machine.
    unsigned long long z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

const JobPoint& PointStream::next() {
    JobPoint& p = p_;
    p.index = count_++;
    p.newSite = pointsLeftOnSite_ <= 0;
    if (p.newSite) {
        ++p.site;
        // A new site somewhere in the zone of 33° east, set up with its own base.
        pointsLeftOnSite_ = 1500 + static_cast<int>(3000 * uniform());
        p.baseLat = 38.6 + 1.8 * uniform();
        p.baseLon = 31.6 + 2.8 * uniform();
        p.baseHeight = 800 + 500 * uniform();
        p.lat = p.baseLat + (uniform() - 0.5) * 2e-4;
        p.lon = p.baseLon + (uniform() - 0.5) * 2e-4;
        p.height = p.baseHeight + (uniform() - 0.5) * 2;
        heading_ = 2 * kPi * uniform();
    } else {
        // A walk of 2 to 27 m a shot that keeps within about 600 m of the base.
        const double cosLat = std::cos(p.lat * kPi / 180);
        const double dn = (p.lat - p.baseLat) * kMetresPerDegree, de = (p.lon - p.baseLon) * kMetresPerDegree * cosLat;
        if (dn * dn + de * de > 600.0 * 600.0) heading_ = std::atan2(-de, -dn) + (uniform() - 0.5);
        heading_ += (uniform() - 0.5) * 0.8;
        const double step = 2 + 25 * uniform();
        p.lat += step * std::cos(heading_) / kMetresPerDegree;
        p.lon += step * std::sin(heading_) / (kMetresPerDegree * cosLat);
        p.height += (uniform() - 0.5) * 0.6;
        if (std::fabs(p.height - p.baseHeight) > 25) p.height = p.baseHeight + (p.height > p.baseHeight ? 24 : -24);
    }
    --pointsLeftOnSite_;
    // A shot every 5 to 25 s, from 07:30 to 17:30, every day.
    p.secondOfDay += 5 + static_cast<int>(20 * uniform());
    if (p.secondOfDay > 17 * 3600 + 1800) {
        p.secondOfDay = 7 * 3600 + 1800;
        if (++p.day > DaysInMonth(p.year, p.month)) {
            p.day = 1;
            if (++p.month > 12) {
                p.month = 1;
                ++p.year;
            }
        }
    }
    char name[24];
    std::snprintf(name, sizeof name, "P%ld", p.index + 1);
    p.name = name;
    p.codeIndex = static_cast<int>(uniform() * kCodeCount);
    const Code& code = kCodes[static_cast<std::size_t>(p.codeIndex)];
    p.code = code.cp1254;
    p.codeUtf8 = code.utf8;
    p.hrms = 0.005 + 0.025 * uniform();
    p.vrms = p.hrms * (1.4 + 0.4 * uniform());
    p.pdop = 0.9 + 2.1 * uniform();
    p.satellites = 9 + static_cast<int>(14 * uniform());
    return p;
}

OutFile::OutFile(const std::filesystem::path& path) : path_(path), buffer_(1 << 20) {
    f_ = std::fopen(path.c_str(), "wb");
    if (!f_) throw std::runtime_error(path.string() + ": cannot be written");
    std::setvbuf(f_, buffer_.data(), _IOFBF, buffer_.size());
}

OutFile::~OutFile() {
    if (f_) std::fclose(f_);
}

void OutFile::put(const char* data, std::size_t size) {
    if (std::fwrite(data, 1, size, f_) != size) throw std::runtime_error(path_.string() + ": write failed");
}

void OutFile::printf(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    const int n = std::vfprintf(f_, format, ap);
    va_end(ap);
    if (n < 0) throw std::runtime_error(path_.string() + ": write failed");
}

void OutFile::close() {
    std::FILE* f = f_;
    f_ = nullptr;
    if (std::fclose(f) != 0) throw std::runtime_error(path_.string() + ": write failed");
}

std::string DmsText(double degrees) {
    const bool negative = degrees < 0;
    // Whole 1e-5 seconds, so that carrying into minutes and degrees stays exact.
    long long units = std::llround(std::fabs(degrees) * 3600e5);
    const long long d = units / 3600'00000LL;
    units -= d * 3600'00000LL;
    const long long m = units / 60'00000LL;
    units -= m * 60'00000LL;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s%lld.%02lld%02lld%05lld", negative ? "-" : "", d, m, units / 100000,
                  units % 100000);
    return buf;
}

void Geocentric(double lat, double lon, double h, double& x, double& y, double& z) {
    constexpr double a = 6378137.0, f = 1 / 298.257223563, e2 = f * (2 - f);
    const double phi = lat * kPi / 180, lam = lon * kPi / 180;
    const double n = a / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
    x = (n + h) * std::cos(phi) * std::cos(lam);
    y = (n + h) * std::cos(phi) * std::sin(lam);
    z = (n * (1 - e2) + h) * std::sin(phi);
}

long long UnixSeconds(const JobPoint& p) {
    // Days from 1970-01-01 of the civil date (proleptic Gregorian).
    const int y = p.month <= 2 ? p.year - 1 : p.year;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (p.month + (p.month > 2 ? -3 : 9)) + 2) / 5 + p.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long days = static_cast<long long>(era) * 146097 + doe - 719468;
    return days * 86400 + p.secondOfDay - 3 * 3600;  // local time is UTC+3
}

std::vector<JobPoint> TakePoints(long points) {
    std::vector<JobPoint> out;
    out.reserve(static_cast<std::size_t>(points));
    PointStream ps;
    for (long i = 0; i < points; ++i) out.push_back(ps.next());
    return out;
}

const char* CodeText(int index) { return kCodes[static_cast<std::size_t>(index) % kCodeCount].cp1254; }

namespace {

// Easting and northing in the 3° zone of 33° east, as the program projects.
void Grid33(double lat, double lon, double& east, double& north) {
    static const tv::ProjectionState zone = Zone33();
    tv::ProjectionState p = zone;
    tv::TmForward(p, lat, lon);
    east = static_cast<double>(p.easting);
    north = static_cast<double>(p.northing);
}

// The local date and time texts of a shot.
struct When {
    char date[16], time[16];
    explicit When(const JobPoint& p) {
        const int t = p.secondOfDay;
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", p.year % 10000, p.month % 100, p.day % 100);
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", t / 3600 % 100, t / 60 % 60, t % 60);
    }
};

}  // namespace

void WriteEachPoint(const std::filesystem::path& file, long points, const char* head, const char* tail,
                    const std::function<void(OutFile&, const JobPoint&)>& point) {
    OutFile out(file);
    PointStream ps;
    out.put(head);
    for (long i = 0; i < points; ++i) point(out, ps.next());
    out.put(tail);
    out.close();
}

void GpsTime(const JobPoint& p, long long& week, long long& second) {
    const long long gps = UnixSeconds(p) - 315964800 + 18;  // from 1980-01-06
    week = gps / 604800;
    second = gps % 604800;
}

tv::ProjectionState Zone33() {
    tv::ProjectionState p;
    p.centralMeridian = 33;
    p.zoneScale = 1;
    p.falseEasting = 500000;
    p.projectionSet = true;
    tv::PrepareEllipsoid(p, 1);
    return p;
}

void WriteRw5Job(const std::filesystem::path& file, long points) {
    WriteEachPoint(file, points,
                "JB,NMBUYUK,DT05-14-2024,TM07:30:00\r\n--RTK Method: RTK, Radio\r\n"
                "--Antenna Type: [GNSS ROVER],RA0.0800m,SHMP0.0450m,L10.0620m\r\nLS,HR2.000\r\n",
                "", [](OutFile& out, const JobPoint& p) {
                    if (p.newSite)
                        out.printf("BP,PNB%ld,LA%s,LN%s,EL%.3f,AG1.650\r\n", p.site, DmsText(p.baseLat).c_str(),
                                   DmsText(p.baseLon).c_str(), p.baseHeight);
                    const int t = p.secondOfDay;
                    out.printf("GPS,PN%s,LA%s,LN%s,EL%.3f,--%s\r\n"
                               "--HRMS:%.3f VRMS:%.3f STATUS:FIXED SATS:%d PDOP:%.1f\r\n"
                               "--Valid Readings: 1 of 1\r\n--DT%02d-%02d-%04d\r\n--TM%02d:%02d:%02d\r\n",
                               p.name.c_str(), DmsText(p.lat).c_str(), DmsText(p.lon).c_str(), p.height,
                               p.code.c_str(), p.hrms, p.vrms, p.satellites, p.pdop, p.month, p.day, p.year, t / 3600,
                               t / 60 % 60, t % 60);
                });
}

void WriteGpxFile(const std::filesystem::path& file, long points) {
    WriteEachPoint(file, points,
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<gpx version=\"1.1\" creator=\"tarvoline bench\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n",
                "</gpx>\n", [](OutFile& out, const JobPoint& p) {
                    const int t = p.secondOfDay - 3 * 3600;  // local time is UTC+3
                    out.printf(" <wpt lat=\"%.9f\" lon=\"%.9f\">\n  <ele>%.3f</ele>\n"
                               "  <time>%04d-%02d-%02dT%02d:%02d:%02dZ</time>\n  <name>%s</name>\n  <cmt>%s</cmt>\n"
                               " </wpt>\n",
                               p.lat, p.lon, p.height, p.year, p.month, p.day, t / 3600, t / 60 % 60, t % 60,
                               p.name.c_str(), p.codeUtf8.c_str());
                });
}

void WriteLonLatText(const std::filesystem::path& file, long points) {
    WriteEachPoint(file, points, "", "",
                [](OutFile& out, const JobPoint& p) { out.printf("%.9f %.9f\n", p.lon, p.lat); });
}

void WriteCsvExport(const std::filesystem::path& file, long points) {
    // The Turkish header of the controller's export: name, code, grid, position, local time,
    // antenna height, status, satellites, epochs and the qualities in fixed columns.
    WriteEachPoint(file, points,
                "Ad\xFD,Kod,X,Y,Z,Enlem,Boylam,Y\xFCkseklik,Yerel Saat,a,b,c,d,e,f,g,AntH,h,i,j,k,Durum,Uydu,l,m,Epok,"
                "n,o,HRMS,VRMS,PDOP\r\n",
                "", [](OutFile& out, const JobPoint& p) {
                    double e, n;
                    Grid33(p.lat, p.lon, e, n);
                    const When w(p);
                    out.printf("%s,%s,%.3f,%.3f,%.3f,%.9f,%.9f,%.3f,%s %s.000,,,,,,,,1.800,,,,,FIX,%d,,,1,,,%.3f,%.3f,"
                               "%.1f\r\n",
                               p.name.c_str(), p.code.c_str(), n, e, p.height, p.lat, p.lon, p.height, w.date, w.time,
                               p.satellites, p.hrms, p.vrms, p.pdop);
                });
}

void WriteCstJob(const std::filesystem::path& file, long points) {
    WriteEachPoint(file, points, "Tarvoline FRT Begin\r\n", "Tarvoline FRT End\r\n", [](OutFile& out, const JobPoint& p) {
        double x, y, z;
        const When w(p);
        if (p.newSite) {
            Geocentric(p.baseLat, p.baseLon, p.baseHeight, x, y, z);
            out.printf("BASE%ld,%.4f,%.4f,%.4f,%s,%s,0,%d,0.004,0.006,0.010,1.10,RTCM31,RTK,REF,1.650,1\r\n", p.site, x,
                       y, z, w.date, w.time, p.satellites);
        }
        Geocentric(p.lat, p.lon, p.height, x, y, z);
        out.printf("%s,%.4f,%.4f,%.4f,%s,%s,0,%d,%.3f,%.3f,%.3f,%.2f,RTCM31,RTK,MEAS,1.800,1\r\n", p.name.c_str(), x, y,
                   z, w.date, w.time, p.satellites, p.hrms * 0.7, p.hrms * 0.7, p.vrms, p.pdop);
    });
}

void WriteRtkTextJob(const std::filesystem::path& file, long points) {
    // name, position, height above the antenna's mark and antenna height, the fixed solution
    // (10), qualities, date and time, the antenna and a single epoch.
    WriteEachPoint(file, points, "Rem Version 3.1\r\n", "", [](OutFile& out, const JobPoint& p) {
        const When w(p);
        out.printf("%s,%s,%s,%.3f,%s,2.100,10,%.3f,%.3f,%d,%.1f,%s,%s,1.5,2.5,3.5,4.5,5.5,0,6.5,7.5,8.5,9.5,2.000,0,0\r\n",
                   p.name.c_str(), DmsText(p.lat).c_str(), DmsText(p.lon).c_str(), p.height + 2.1, p.code.c_str(),
                   p.hrms, p.vrms, p.satellites, p.pdop, w.date, w.time);
    });
}

void WriteNcnFile(const std::filesystem::path& file, long points) {
    WriteEachPoint(file, points, "", "", [](OutFile& out, const JobPoint& p) {
        double e, n;
        Grid33(p.lat, p.lon, e, n);
        out.printf("%s %.3f %.3f %.3f x %s\r\n", p.name.c_str(), e, n, p.height, p.code.c_str());
    });
}

void WriteXyzFile(const std::filesystem::path& file, long points) {
    WriteEachPoint(file, points, "", "", [](OutFile& out, const JobPoint& p) {
        double e, n;
        Grid33(p.lat, p.lon, e, n);
        out.printf("%s %.3f %.3f %.3f\r\n", p.name.c_str(), n, e, p.height);
    });
}

void WriteUptList(const std::filesystem::path& file, long points) {
    // Whole degrees, then the fraction of a degree in units of 0.006°.
    auto coordinate = [](double degrees, int width) {
        const double whole = std::floor(degrees);
        char buf[48];
        std::snprintf(buf, sizeof buf, "%0*d%09.5f", width, static_cast<int>(whole), (degrees - whole) * 1000 / 6);
        return std::string(buf);
    };
    long k = 0;
    WriteEachPoint(file, points, "HEADER waypoints\r\n", "END\r\n", [&](OutFile& out, const JobPoint& p) {
        out.printf("%ld,%s,N,%s,E,%.3f,x,%s\r\n", ++k, coordinate(p.lat, 2).c_str(), coordinate(p.lon, 3).c_str(),
                   p.height, p.name.c_str());
    });
}

namespace {

// The field book's point records, then the reduced coordinates of the same points.
void WriteJobXmlOf(const std::filesystem::path& file, long points, const char* product) {
    OutFile out(file);
    out.printf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JOBFile jobName=\"BUYUK\" product=\"%s\" "
               "version=\"5.6\">\n  <FieldBook>\n",
               product);
    out.put("    <AntennaRecord ID=\"1\">\n      <MeasuredHeight>1.800</MeasuredHeight>\n      <A>1</A>\n"
            "      <B>2</B>\n      <MeasuredHeight>1.800</MeasuredHeight>\n    </AntennaRecord>\n"
            "    <ReferenceRecord ID=\"2\">\n      <Name>BASE</Name>\n      <AntennaID>1</AntennaID>\n"
            "    </ReferenceRecord>\n");
    PointStream book;
    for (long i = 0; i < points; ++i) {
        const JobPoint& p = book.next();
        long long week, second;
        GpsTime(p, week, second);
        const When w(p);
        out.printf("    <PointRecord ID=\"%ld\" TimeStamp=\"%sT%s\">\n      <Name>%s</Name>\n      <Code>%s</Code>\n"
                   "      <StartTime>\n        <GPSWeek>%lld</GPSWeek>\n        <Seconds>%lld.0</Seconds>\n"
                   "      </StartTime>\n      <EndTime>\n        <GPSWeek>%lld</GPSWeek>\n"
                   "        <Seconds>%lld.0</Seconds>\n      </EndTime>\n"
                   "      <AntennaID>1</AntennaID>\n      <ReferenceRecordID>2</ReferenceRecordID>\n"
                   "      <RTK_Base>BASE</RTK_Base>\n      <SurveyMethod>RTK</SurveyMethod>\n"
                   "      <NumberOfSatellites>%d</NumberOfSatellites>\n"
                   "      <Precision>\n        <Horizontal>%.3f</Horizontal>\n        <Vertical>%.3f</Vertical>\n"
                   "      </Precision>\n      <PDOP>%.1f</PDOP>\n      <Deleted>false</Deleted>\n"
                   "      <WGS84>\n        <Latitude>%.10f</Latitude>\n        <Longitude>%.10f</Longitude>\n"
                   "        <Height>%.3f</Height>\n      </WGS84>\n    </PointRecord>\n",
                   i + 10, w.date, w.time, p.name.c_str(), p.codeUtf8.c_str(), week, second,
                   (second + 3) / 604800 + week, (second + 3) % 604800, p.satellites, p.hrms, p.vrms, p.pdop, p.lat, p.lon,
                   p.height);
    }
    out.put("  </FieldBook>\n  <Reductions>\n");
    PointStream reduced;
    for (long i = 0; i < points; ++i) {
        const JobPoint& p = reduced.next();
        out.printf("    <Point>\n      <ID>%ld</ID>\n      <Name>%s</Name>\n      <Code>%s</Code>\n"
                   "      <Description1>%s</Description1>\n      <Latitude>%.10f</Latitude>\n"
                   "      <Longitude>%.10f</Longitude>\n      <Height>%.3f</Height>\n    </Point>\n",
                   i + 10, p.name.c_str(), p.codeUtf8.c_str(), p.codeUtf8.c_str(), p.lat, p.lon, p.height);
    }
    out.put("  </Reductions>\n</JOBFile>\n");
    out.close();
}

}  // namespace

void WriteJobXml(const std::filesystem::path& file, long points) { WriteJobXmlOf(file, points, "Field Book"); }
void WriteJobXmlSurveyPro(const std::filesystem::path& file, long points) {
    WriteJobXmlOf(file, points, "Survey Pro");
}

std::vector<std::string> RecordLines(long points) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(points) + static_cast<std::size_t>(points) / 1000);
    PointStream ps;
    char buf[320];
    for (long i = 0; i < points; ++i) {
        const JobPoint& p = ps.next();
        const When w(p);
        double e, n;
        if (p.newSite) {
            Grid33(p.baseLat, p.baseLon, e, n);
            char name[24];
            std::snprintf(name, sizeof name, "B%ld", p.site);
            std::snprintf(buf, sizeof buf, "%s,%s,%10s,%.3f,%.3f,%8.3f,1.650,RTK_REF,%.8f,%.8f", w.date, w.time, name, e,
                          n, p.baseHeight, p.baseLat, p.baseLon);
            lines.emplace_back(buf);
        }
        Grid33(p.lat, p.lon, e, n);
        std::snprintf(buf, sizeof buf,
                      "%s,%s,%10s,%.3f,%.3f,%8.3f,  1, 1,%02d,%.3f,%.3f,%.2f,RTCM,RTK,FIXED,MEAS,1.800,%.8f,%.8f,%s",
                      w.date, w.time, p.name.c_str(), e, n, p.height, p.satellites, p.hrms, p.vrms, p.pdop, p.lat,
                      p.lon, p.code.c_str());
        lines.emplace_back(buf);
    }
    return lines;
}

const std::vector<JobKind>& JobKinds() {
    static const std::vector<JobKind> kinds = {
        {"rw5", "rw5", WriteRw5Job},
        {"rw5-landstar", "rw5", WriteLandStarRw5},
        {"rw5-msurvey", "rw5", WriteMSurveyRw5},
        {"rw5-hisurvey", "rw5", WriteHiSurveyRw5},
        {"sat", "sat", WriteSatlabJob},
        {"gpx", "gpx", WriteGpxFile},
        {"csv", "csv", WriteCsvExport},
        {"cst", "cst", WriteCstJob},
        {"rtktext", "rtk", WriteRtkTextJob},
        {"ncn", "ncn", WriteNcnFile},
        {"xyz", "xyz", WriteXyzFile},
        {"upt", "upt", WriteUptList},
        {"jxl", "jxl", WriteJobXml},
        {"jxl-surveypro", "jxl", WriteJobXmlSurveyPro},
        {"tsj", "tsj", WriteTsjJob},
        {"pd", "pd", WritePdJob},
        {"db", "db", WriteDbJob},
        {"yjob", "yjob", WriteTrcJob},
        {"raw-fieldgenius", "raw", WriteFieldGeniusRaw},
        {"raw-jobfv", "raw", WriteJobFvRaw},
        {"raw-hcvs", "raw", WriteHcvsRaw},
        {"raw-csvs", "raw", WriteCsvsRaw},
        {"raw-survx", "raw", WriteSurvXRaw},
        {"raw-surpad", "raw", WriteSurPadRaw},
        {"raw-dimap", "raw", WriteDiMapRaw},
        {"raw-surveymaster", "raw", WriteSurveyMasterRaw},
        {"raw-surpro", "raw", WriteSurProRaw},
        {"raw-nuwa", "raw", WriteNuwaRaw},
        {"raw-spod", "raw", WriteSpodRaw},
        {"lonlat", "txt", WriteLonLatText},
    };
    return kinds;
}

const JobKind* FindJobKind(const std::string& name) {
    for (const JobKind& k : JobKinds())
        if (name == k.name) return &k;
    return nullptr;
}

}  // namespace tv::bench
