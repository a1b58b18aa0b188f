#pragma once
// Big field jobs for the benchmarks: one sequence of realistic RTK points (sites spread over
// Central Anatolia, each a walk of a few metres a shot, with times, qualities and codes) written
// in the formats of the field-job readers, so that every reader and the outside programs see
// the same points.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "main/core/geodesy/geodesy.h"

namespace tv::bench {

struct JobPoint {
    long index = 0;
    std::string name;      // "P" and the number: unique over the job
    std::string code;      // CP1254 text, some with Turkish letters
    std::string codeUtf8;  // the same code in UTF-8
    int codeIndex = 0;     // of the job's codes (CodeText)
    double lat = 0, lon = 0, height = 0;  // degrees, ellipsoidal metres
    int year = 2024, month = 5, day = 14;
    int secondOfDay = 0;  // local time of the shot
    double hrms = 0, vrms = 0, pdop = 0;
    int satellites = 0;
    bool newSite = false;  // the first shot after a base set-up
    long site = 0;         // 1 for the first base set-up, then counting
    double baseLat = 0, baseLon = 0, baseHeight = 0;
};

// The points one after another; the same seed gives the same points.
class PointStream {
public:
    explicit PointStream(unsigned long long seed = 27);
    const JobPoint& next();

private:
    double uniform();  // [0, 1)
    unsigned long long state_;
    JobPoint p_;
    double heading_ = 0;
    int pointsLeftOnSite_ = 0;
    long count_ = 0;
};

// A file written with a large buffer; throws std::runtime_error when it cannot be written.
class OutFile {
public:
    explicit OutFile(const std::filesystem::path& path);
    ~OutFile();
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;
    void put(const std::string& text) { put(text.data(), text.size()); }
    void put(const char* data, std::size_t size);
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void close();

private:
    std::FILE* f_ = nullptr;
    std::filesystem::path path_;
    std::vector<char> buffer_;
};

// The first `points` points of the sequence.
std::vector<JobPoint> TakePoints(long points);
// The job's codes by index (CP1254), and how many there are.
const char* CodeText(int index);
constexpr int kJobCodes = 10;
// Seconds since 1970-01-01 UTC of the shot (its local time is UTC+3).
long long UnixSeconds(const JobPoint& p);
// WGS84 geocentric X, Y, Z of a point in degrees and metres.
void Geocentric(double lat, double lon, double h, double& x, double& y, double& z);

// The 3° zone of 33° east on WGS84 (scale 1, false easting 500000), prepared.
tv::ProjectionState Zone33();

// "dd.mmssss..." text of an angle, as the RW5 family writes latitudes and longitudes.
std::string DmsText(double degrees);

// A file of `head`, a part per point of the sequence written by `point`, and `tail`.
void WriteEachPoint(const std::filesystem::path& file, long points, const char* head, const char* tail,
                    const std::function<void(OutFile&, const JobPoint&)>& point);
// GPS week and second of the week of the shot (18 leap seconds ahead of UTC).
void GpsTime(const JobPoint& p, long long& week, long long& second);

// The record lines the program makes of the first `points` points: a base line per site,
// then the points (grid in the zone of 33° east).
std::vector<std::string> RecordLines(long points);

// One kind of job: a short name for the command line, the file extension and its writer.
struct JobKind {
    const char* name;
    const char* extension;
    void (*write)(const std::filesystem::path& file, long points);
};
// Every kind the generator writes.
const std::vector<JobKind>& JobKinds();
const JobKind* FindJobKind(const std::string& name);

void WriteRw5Job(const std::filesystem::path& file, long points);
void WriteGpxFile(const std::filesystem::path& file, long points);
// The controller exports and text jobs of the other readers.
void WriteCsvExport(const std::filesystem::path& file, long points);
void WriteCstJob(const std::filesystem::path& file, long points);
void WriteRtkTextJob(const std::filesystem::path& file, long points);
void WriteNcnFile(const std::filesystem::path& file, long points);  // grid, zone of 33° east
void WriteXyzFile(const std::filesystem::path& file, long points);  // grid, zone of 33° east
void WriteUptList(const std::filesystem::path& file, long points);
// The field databases (SQLite) and the JobXML job (general and Survey Pro variants).
void WriteTsjJob(const std::filesystem::path& file, long points);
void WritePdJob(const std::filesystem::path& file, long points);
void WriteDbJob(const std::filesystem::path& file, long points);
void WriteTrcJob(const std::filesystem::path& file, long points);
void WriteJobXml(const std::filesystem::path& file, long points);
void WriteJobXmlSurveyPro(const std::filesystem::path& file, long points);
// The RW5 family's other controllers.
void WriteLandStarRw5(const std::filesystem::path& file, long points);
void WriteMSurveyRw5(const std::filesystem::path& file, long points);
void WriteHiSurveyRw5(const std::filesystem::path& file, long points);
void WriteSatlabJob(const std::filesystem::path& file, long points);
// The RAW dialects, each with its first-line keyword.
void WriteFieldGeniusRaw(const std::filesystem::path& file, long points);
void WriteJobFvRaw(const std::filesystem::path& file, long points);
void WriteHcvsRaw(const std::filesystem::path& file, long points);
void WriteCsvsRaw(const std::filesystem::path& file, long points);
void WriteSurvXRaw(const std::filesystem::path& file, long points);
void WriteSurPadRaw(const std::filesystem::path& file, long points);
void WriteDiMapRaw(const std::filesystem::path& file, long points);
void WriteSurveyMasterRaw(const std::filesystem::path& file, long points);
void WriteSurProRaw(const std::filesystem::path& file, long points);
void WriteNuwaRaw(const std::filesystem::path& file, long points);
void WriteSpodRaw(const std::filesystem::path& file, long points);
// "longitude latitude" lines in degrees, as the projection command line reads them.
void WriteLonLatText(const std::filesystem::path& file, long points);

}  // namespace tv::bench
