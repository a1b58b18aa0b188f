// The field-database jobs of the big-job generator: SQLite files with the tables the readers
// join, filled from the point sequence.
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/big_jobs.h"

namespace tv::bench {

namespace {

using Row = std::vector<std::string>;

// One table to write: MakeDatabase creates it, then asks `row` for each index from 0 to rows - 1.
// Values are matched to columns by position alone, so a row lists them in the order of the CREATE
// statement.
struct Table {
    // Must begin with exactly "CREATE TABLE " and have the table's name directly before the first
    // "(", because MakeDatabase cuts the name out by position.
    std::string create;
    // With 0 the table is created but stays empty, and `row` is never called, so it may be an
    // empty function.
    std::size_t rows;
    std::function<Row(std::size_t)> row;  // the values of row i as texts (the column affinity makes numbers)
};

// Row and done codes pass as well as OK, so one check serves both exec and step results. The
// message text is read from the connection, not derived from `rc`.
void Check(sqlite3* db, int rc, const std::filesystem::path& file) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(file.string() + ": " + sqlite3_errmsg(db));
}

void MakeDatabase(const std::filesystem::path& file, const std::vector<Table>& tables) {
    // An old file would already hold these tables and make CREATE TABLE fail. Removing a file that
    // does not exist is no error.
    std::filesystem::remove(file);
    sqlite3* db = nullptr;
    // SQLite usually hands back a connection even when opening fails, so it is closed on this path
    // too.
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error(file.string() + ": cannot be created");
    }
    try {
        // One transaction spans all tables. Without it each INSERT would commit by itself, which
        // is very slow for big jobs.
        Check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), file);
        for (const Table& t : tables) {
            Check(db, sqlite3_exec(db, t.create.c_str(), nullptr, nullptr, nullptr), file);
            if (t.rows == 0) continue;
            // The first row sets the number of columns for the whole table, so row 0 is produced
            // twice and `row` must give the same result each time. Later rows need at least as
            // many values, since they are indexed without a check.
            const std::size_t n = t.row(0).size();
            // 13 is the length of "CREATE TABLE ". For "CREATE TABLE Point(GPSID ..." the "(" is
            // at 18, so the 5 characters from 13 give "Point".
            const std::string name = t.create.substr(13, t.create.find('(') - 13);
            std::string sql = "INSERT INTO " + name + " VALUES(";
            // Three columns give "VALUES(?,?,?)".
            for (std::size_t k = 0; k < n; ++k) sql += k ? ",?" : "?";
            sql += ")";
            sqlite3_stmt* st = nullptr;
            Check(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), file);
            for (std::size_t i = 0; i < t.rows; ++i) {
                const Row v = t.row(i);
                // SQLite counts parameters from 1, hence k + 1. It makes its own copy of each
                // text, because the row dies at the end of the pass while the binding stays in the
                // statement.
                for (std::size_t k = 0; k < n; ++k)
                    sqlite3_bind_text(st, static_cast<int>(k + 1), v[k].c_str(), -1, SQLITE_TRANSIENT);
                const int rc = sqlite3_step(st);
                // A statement has to be reset before it can be bound again for the next row; the
                // result of the step is kept in `rc` beforehand.
                sqlite3_reset(st);
                // An INSERT without results ends with SQLITE_DONE. The statement is finalized
                // before the throw, since sqlite3_close refuses to close a connection that still
                // has statements.
                if (rc != SQLITE_DONE) {
                    sqlite3_finalize(st);
                    Check(db, rc, file);
                }
            }
            sqlite3_finalize(st);
        }
        Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), file);
    } catch (...) {
        // Closing with the transaction still open rolls it back, so rows of a failed job are not
        // committed.
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

std::string S(long long v) { return std::to_string(v); }
std::string F(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}
// "YYYY-MM-DD hh:mm:ss" of a shot's local time, shifted by `seconds`.
std::string Stamp(const JobPoint& p, int seconds = 0) {
    // Only the time is shifted, the date is printed as it stands, so the shifted time must stay
    // within the same day.
    const int t = p.secondOfDay + seconds;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, t / 3600 % 24,
                  t / 60 % 60, t % 60);
    return buf;
}

void WriteDatabase(const std::filesystem::path& file, long points,
                   std::vector<Table> (*tables)(const std::vector<JobPoint>&)) {
    // The row functions read the points through references, so this vector has to live until
    // MakeDatabase has returned.
    const std::vector<JobPoint> pts = TakePoints(points);
    MakeDatabase(file, tables(pts));
}

std::vector<Table> TsjTables(const std::vector<JobPoint>& pts) {
    const std::size_t n = pts.size();
    // Needs at least one point: the base station's position and time come from the first shot.
    const JobPoint& first = pts.front();
    return {
        {"CREATE TABLE tblObsEquipment(DeviceId TEXT, Manufacturer TEXT, SerialNum TEXT)", 1,
         [](std::size_t) { return Row{"HiPer", "Topcon", "1"}; }},
        {"CREATE TABLE tblCodesToPts(fkeyPoint INTEGER, fkeyCodeDef INTEGER)", n,
         [&](std::size_t i) { return Row{S(static_cast<long long>(i) + 1), S(pts[i].codeIndex)}; }},
        {"CREATE TABLE tblCodeDefs(keyCodeDef INTEGER, NameCode TEXT)", kJobCodes,
         [](std::size_t i) { return Row{S(static_cast<long long>(i)), CodeText(static_cast<int>(i))}; }},
        {"CREATE TABLE tblAntennaModels(keyAntennaModel INTEGER, R REAL, AL1 REAL, CL1 REAL)", 1,
         [](std::size_t) { return Row{"1", "0.08", "0.062", "0.01"}; }},
        {"CREATE TABLE tblCrdGnssRaw(fkeyBaseStation INTEGER, ObsDuration REAL, fkeyRoverStation INTEGER, "
         "fkeyAntennaModel INTEGER, fkeyCrdRawMeas INTEGER, SolutionType INTEGER, NumOfEpochs INTEGER, "
         "TargetAntHeight REAL, HDOP REAL, VDOP REAL, NumOfGpsSats INTEGER, NumOfGlonassSats INTEGER, "
         "xx REAL, yy REAL, zz REAL, xy REAL, xz REAL, yz REAL)",
         n,
         [&](std::size_t i) {
             const JobPoint& p = pts[i];
             // Half of the squared horizontal error goes to each of xx and yy, so that sqrt(xx +
             // yy) gives hrms back: 0.01 m makes 0.00005 twice, and their sum 0.0001 has the root
             // 0.01.
             const double v = p.hrms * p.hrms / 2;
             // The shares 0.6 and 0.8 keep HDOP² + VDOP² = PDOP² up to rounding. GLONASS gets the
             // remainder of the integer division, so the total holds: 17 satellites become 11 and
             // 6.
             return Row{"1", "5", S(static_cast<long long>(i) + 1), "1", "0", "4", "1", "1.8", F(p.pdop * 0.6, 1),
                        F(p.pdop * 0.8, 1), S(p.satellites * 2 / 3), S(p.satellites - p.satellites * 2 / 3),
                        F(v, 6), F(v, 6), F(p.vrms * p.vrms, 6), "0", "0", "0"};
         }},
        {"CREATE TABLE tblCrdRawMeas(MeasExtraType INTEGER, SecondsFrom1970 INTEGER)", 0, {}},
        {"CREATE TABLE tblStations(Name TEXT, SecondsFrom1970 INTEGER)", n + 1,
         [&](std::size_t i) {
             // Row 0 is the base, occupied ten minutes before the first shot; the points follow,
             // shifted by one, which is why the table has n + 1 rows.
             return i == 0 ? Row{"B1", S(UnixSeconds(first) - 600)} : Row{pts[i - 1].name, S(UnixSeconds(pts[i - 1]))};
         }},
        {"CREATE TABLE tblSoPoints(fkeyStationDef INTEGER, StationType INTEGER, Type INTEGER, Name TEXT, C1 REAL, "
         "C2 REAL, C3 REAL, keySoPoint INTEGER)",
         n,
         [&](std::size_t i) {
             const JobPoint& p = pts[i];
             // The same 1-based number links the point to its rows in tblCodesToPts and
             // tblCrdGnssRaw.
             const std::string k = S(static_cast<long long>(i) + 1);
             return Row{k, "0", "0", p.name, F(p.lat, 10), F(p.lon, 10), F(p.height, 3), k};
         }},
        {"CREATE TABLE tblCrdBaseSt(fkeyCrdRawMeas INTEGER, fkeyAntennaModel INTEGER, Name TEXT, Lat REAL, Lon REAL, "
         "Hgt REAL, AntHgt REAL, AntennaSlant INTEGER)",
         1,
         [&](std::size_t) {
             // One base row serves the whole job, also for points of later sites. Ten decimals of
             // a degree are about 0.01 mm on the ground.
             return Row{"0", "1", "B1", F(first.baseLat, 10), F(first.baseLon, 10), F(first.baseHeight, 3), "1.5", "0"};
         }},
    };
}

std::vector<Table> PdTables(const std::vector<JobPoint>& pts) {
    const std::size_t n = pts.size();
    return {
        {"CREATE TABLE Point(GPSID INTEGER, NAME TEXT, CODE TEXT, Altitude REAL, StartTime TEXT, EndTime TEXT)", n,
         [&](std::size_t i) {
             const JobPoint& p = pts[i];
             return Row{S(static_cast<long long>(i) + 1), p.name, p.code, F(p.height, 3), Stamp(p), Stamp(p, 5)};
         }},
        {"CREATE TABLE Antenna(H REAL, R REAL, HL1 REAL, Type INTEGER)", 1,
         [](std::size_t) { return Row{"0.05", "0.08", "0.07", "1"}; }},
        {"CREATE TABLE GPSCoordinate(ID INTEGER, WGS84Latitude REAL, WGS84Longitude REAL, WGS84Altitude REAL, "
         "Satellite_Locked INTEGER, HRMS REAL, VRMS REAL, PDOP REAL, Pos_State TEXT, Antenna_MeasureHeight REAL, "
         "Base_ID TEXT, Base_Latitude REAL, Base_Longitude REAL, Base_Altitude REAL, UTCDate TEXT, UTCTime TEXT, "
         "Sub_Total INTEGER)",
         n,
         [&](std::size_t i) {
             // The coordinate rows stand in the reverse order of the points: the join is by id.
             const JobPoint& p = pts[n - 1 - i];
             // Local time is UTC+3: 09:15:30 becomes 06:15:30. The text is then cut into the date
             // (first 10 characters) and the time (from 11, past the space).
             const std::string utc = Stamp(p, -3 * 3600);
             return Row{S(static_cast<long long>(n - i)), F(p.lat, 10), F(p.lon, 10), F(p.height, 3), S(p.satellites),
                        F(p.hrms, 3), F(p.vrms, 3), F(p.pdop, 1), "FIX", "1.8", "7", F(p.baseLat, 10),
                        F(p.baseLon, 10), F(p.baseHeight, 3), utc.substr(0, 10), utc.substr(11), "1"};
         }},
    };
}

std::vector<Table> DbTables(const std::vector<JobPoint>& pts) {
    const std::size_t n = pts.size();
    return {
        {"CREATE TABLE surveypointbody(id INTEGER, pointName TEXT, wgsXyzx REAL, wgsXyzy REAL, wgsXyzz REAL, "
         "antHeightToAPR REAL, crsId TEXT, cadLayer TEXT, datetime TEXT, code TEXT)",
         n,
         [&](std::size_t i) {
             const JobPoint& p = pts[i];
             double x, y, z;
             // This format stores earth-centred metres instead of degrees, so the position is
             // converted first.
             Geocentric(p.lat, p.lon, p.height, x, y, z);
             // The id is repeated in surveypointproperty for the same point. Shots fall on whole
             // seconds, hence the fixed ".000".
             return Row{S(static_cast<long long>(i) + 1), p.name, F(x, 4), F(y, 4), F(z, 4), "1.5", "wgs84", "survey",
                        Stamp(p) + ".000", p.code};
         }},
        {"CREATE TABLE surveypointproperty(id INTEGER, obsCount INTEGER, satInfoInUseTotal INTEGER, "
         "_antHeight REAL, rms REAL, verPrecision REAL, dopshDop REAL, solutionStatus INTEGER)",
         n,
         [&](std::size_t i) {
             const JobPoint& p = pts[i];
             return Row{S(static_cast<long long>(i) + 1), "1", S(p.satellites), "1.8", F(p.hrms, 3), F(p.vrms, 3),
                        F(p.pdop * 0.6, 1), "2"};
         }},
    };
}

std::vector<Table> TrcTables(const std::vector<JobPoint>& pts) {
    const std::size_t n = pts.size();
    const JobPoint& first = pts.front();
    return {
        {"CREATE TABLE tab_SurveyPoints(surveyinfo INTEGER, name TEXT, lat REAL, lon REAL, hgt REAL, sigmah REAL, "
         "sigmav REAL, code INTEGER)",
         n,
         [&](std::size_t i) {
             const JobPoint& p = pts[i];
             // Survey info 1 belongs to the base, so the first point refers to 2. Every point has
             // code 1, the rowid of the single row in tab_Codes.
             return Row{S(static_cast<long long>(i) + 2), p.name, F(p.lat, 10), F(p.lon, 10), F(p.height, 3),
                        F(p.hrms, 3), F(p.vrms, 3), "1"};
         }},
        {"CREATE TABLE tab_RTKBases(surveyinfo INTEGER, name TEXT, Lat REAL, Lon REAL, Hgt REAL, AntennaHeight REAL, "
         "AntennaHeightType INTEGER, AntennaModel TEXT)",
         1,
         [&](std::size_t) {
             return Row{"1", "B1", F(first.baseLat, 10), F(first.baseLon, 10), F(first.baseHeight, 3), "1.8", "0",
                        "000"};
         }},
        {"CREATE TABLE tab_SurveyInfos(id INTEGER, SolutionType INTEGER, ngps INTEGER, nglo INTEGER, ngal INTEGER, "
         "PDOP REAL, gpsweek INTEGER, gpsseconds INTEGER, epochcounted INTEGER, AntennaHeight REAL, "
         "AntennaHeightType INTEGER, AntennaModel TEXT)",
         n + 1,
         [&](std::size_t i) {
             // Info row 0 is the base's and borrows the first point's quality values; row i
             // belongs to point i - 1, with id i + 1.
             const JobPoint& p = pts[i == 0 ? 0 : i - 1];
             // GPS time: 18 leap seconds ahead of UTC, weeks from 1980-01-06.
             const long long gps = UnixSeconds(p) - 315964800 + 18 - (i == 0 ? 600 : 0);
             // The third satellite count takes what the divisions leave: 17 gives 8, 4 and 5.
             // gpsseconds is in milliseconds: a shot at 03:00 local time on 2024-05-14 gives week
             // 2314 and 172818 s, written as 172818000.
             return Row{S(static_cast<long long>(i) + 1), "4", S(p.satellites / 2), S(p.satellites / 4),
                        S(p.satellites - p.satellites / 2 - p.satellites / 4), F(p.pdop, 1), S(gps / 604800),
                        S(gps % 604800 * 1000), "1", "1.5", "1", ""};
         }},
        {"CREATE TABLE tab_Codes(name TEXT)", 1, [](std::size_t) { return Row{"K"}; }},
    };
}

}  // namespace

void WriteTsjJob(const std::filesystem::path& file, long points) { WriteDatabase(file, points, TsjTables); }
void WritePdJob(const std::filesystem::path& file, long points) { WriteDatabase(file, points, PdTables); }
void WriteDbJob(const std::filesystem::path& file, long points) { WriteDatabase(file, points, DbTables); }
// Needs at least one point, like the Tsj job, as TrcTables takes the base from the first.
void WriteTrcJob(const std::filesystem::path& file, long points) { WriteDatabase(file, points, TrcTables); }

}  // namespace tv::bench
