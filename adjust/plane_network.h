#pragma once
// The control network store: one control-survey job of up to ten known points (the ten fixed slots
// of its point file: name, X, Y, Z), the occupied stations with their observations, the observed
// azimuths, the a-priori precisions and the closure limits. It keeps everything in a ".con" file,
// fills the plane engine (CPlaneAdjust) and a height engine (CLevelAdjust) from it, and writes the
// adjustment report.
//
// ".con" file (version 116 only): the point file (header and ten 52-byte slots), five 36-byte azimuth
// slots (0xFF-filled when empty), the settings (grade and observation type as int32, nine doubles),
// then each station (name 12, instrument height 8, observation count 4, observations 48 each); 0xFF
// bytes up to the length the file had when it was loaded. Numbers big-endian, every byte XORed with
// 0xBF; names reversed.
//
// Results: as each function says; -1 cannot read or no path, -4 a damaged file ("文件已损坏，不能
// 读入."), -5 no memory, -7 a file older than version 116 ("不能读入低版本文件."), -8 a newer one
// ("不能读入高版本文件."), -9 the save could not be committed ("不能保存文件."), -11 a station name
// the file could not keep (Save writes nothing).

#include "adjust/level_adjust.h"
#include "adjust/network_file.h"
#include "adjust/plane_adjust.h"
#include "files/record_file.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#pragma pack(push, 4)

// A station as held (plain): name (12 bytes significant) and instrument height (m).
struct NET_STATION {
    char Name[16];
    double InstrumentHeight;
};

// An observation, 48 bytes, held scrambled with the store's version.
struct NET_OBSERVATION {
    char Target[16];       // 12 bytes significant
    double Direction;      // degrees; negative: no direction
    double Distance;       // m; 0 or less: no distance
    double VerticalOrHeight; // vertical angle in degrees (types 1 and 4) or height difference in m
    double TargetHeight;   // m; negative: no height observation
};

// An observed azimuth, 36 bytes, held scrambled with the store's version. A stored slot whose byte
// 25 is 0xFF is empty.
struct NET_AZIMUTH {
    char From[13];
    char To[13];
    char Fill[2];
    double Azimuth; // degrees
};

#pragma pack(pop)

static_assert(sizeof(NET_STATION) == 24 && offsetof(NET_STATION, InstrumentHeight) == 16);
static_assert(sizeof(NET_OBSERVATION) == 48 && offsetof(NET_OBSERVATION, Direction) == 16 &&
              offsetof(NET_OBSERVATION, TargetHeight) == 40);
static_assert(sizeof(NET_AZIMUTH) == 36 && offsetof(NET_AZIMUTH, To) == 13 && offsetof(NET_AZIMUTH, Azimuth) == 28);

// A station with its observations.
struct NetStationEntry {
    NET_STATION station{};
    std::vector<NET_OBSERVATION> observations;
};

// One row of the grade table; its limits go into a job when the grade changes and when a new job is
// made, so that the limits always match the grade shown.
struct PlaneNetworkGrade {
    const char* name; // UTF-8
    double azimuthCoefficient;
    double traverseLimit;
    double triangleLimit;
    double heightCoefficient;
};
inline constexpr PlaneNetworkGrade kPlaneNetworkGrades[] = {
    {"三等", 3.6, 55000, 7, 12}, {"四等", 5, 35000, 9, 20},  {"一级", 10, 15000, 15, 30},
    {"二级", 16, 10000, 30, 40}, {"三级", 24, 5000, 45, 50},
};

struct PlaneNetworkSettings {
    int grade = 0;           // index into kPlaneNetworkGrades
    // 0 "水平距离", 1 "倾斜距离" (with vertical angles), 2 "高差", 3 "平距+高差", 4 "斜距+垂角", 5 "导线"
    int observationType = 0;
    double directionError = 1.0;       // seconds
    double distanceConstant = 1.0;     // mm
    double distanceProportional = 1.0; // ppm
    double azimuthError = 1.0;         // seconds
    double reservedPrecision = 1.0;
    double azimuthCoefficient = 0.0;   // a of the limit a sqrt(n), seconds
    double traverseLimit = 0.0;        // N of 1/N; 0: none
    double triangleLimit = 0.0;        // seconds
    double heightCoefficient = 0.0;    // a of the limit a sqrt(L), mm
};

// Sets the grade (an index into kPlaneNetworkGrades) and copies its row into the four closure limits,
// each as single precision widened, as the grade table keeps them. False, nothing changed, for a
// grade outside the table.
bool TakeGradeLimits(PlaneNetworkSettings& settings, int grade);

// Scrambles or unscrambles in place with `version`: type 0 a NET_STATION (name run and instrument
// height), 1 a NET_OBSERVATION (name run and the four doubles), 2 a NET_AZIMUTH (both name runs and
// the azimuth). Name runs are XORed and reversed from version 62, plain below; doubles reversed, XORed
// from 62. Its own inverse.
void ScramblePlaneNetRecord(void* record, int type, int version);

class CPlaneNetwork : public CNetworkFile {
public:
    static constexpr int kKnownSlots = 10;
    static constexpr int kAzimuthSlots = 5;
    static constexpr int kFileVersion = 116;

    CPlaneNetwork();
    // Discards the job without asking.
    ~CPlaneNetwork() override;

    // A modified job: "数据已修改，是否保存?" (Yes/No); Yes saves. Then empties the store and returns
    // the result of closing the point file. A failed save keeps the job and its modified flag and
    // returns the save's code.
    int Close();

    // ---- Settings and stations ----

    PlaneNetworkSettings& Settings() { return settings_; }
    const PlaneNetworkSettings& Settings() const { return settings_; }
    int CurrentStation() const { return currentStation_; }
    void SetCurrentStation(int station) { currentStation_ = station; }
    std::vector<NetStationEntry>& Stations() { return stations_; }
    const std::vector<NetStationEntry>& Stations() const { return stations_; }
    // The observed azimuths (scrambled with the store's version); the first five are saved.
    std::vector<NET_AZIMUTH>& AzimuthList() { return azimuths_; }
    const std::vector<NET_AZIMUTH>& AzimuthList() const { return azimuths_; }

    // Replaces the known point of an occupied slot, renaming the old name in the stations and
    // observations (an unnamed point has nothing to rename). 1; 0 for an empty slot, or with
    // "点名<%s>已存在。" when another slot holds the name.
    int SetKnownPoint(COORDINATE rec, int index);
    // Removes an observed azimuth: 1, or -1 with "Remove Dir Error".
    int DeleteAzimuth(int index);
    // Appends a station: its index, -5 without memory.
    int AddStation(NET_STATION station);
    // Removes a station with its observations: 1, or -1 for a bad index.
    int DeleteStation(int index);
    // Appends an observation (plain) to a station: its index; -1 for a bad station; -5 with
    // "不能申请站点内存 " without memory.
    int AddObservation(NET_OBSERVATION rec, int station);
    int DeleteObservation(int station, int obs);
    // -1 for a bad station.
    int GetObservationCount(int station) const;
    // Zero-fills out; 1 with the plain observation, 0 when it does not exist.
    int GetObservation(NET_OBSERVATION* out, int station, int obs) const;
    // The first station of that name, then its first observation of that target: 1/0.
    int FindObservation(NET_OBSERVATION* out, const char* station, const char* target) const;
    // Overwrites an existing observation with rec (plain): 1/0.
    int SetObservation(NET_OBSERVATION rec, int station, int obs);

    // ---- Adjustment ----

    CPlaneAdjust& PlaneEngine() { return plane_; }
    const CPlaneAdjust& PlaneEngine() const { return plane_; }
    CLevelAdjust& HeightEngine() { return height_; }
    const CLevelAdjust& HeightEngine() const { return height_; }
    // Fills the height engine (observation types 2 to 5) and the plane engine (all types but 2): 1;
    // 0 with "  没有足够内存  法方程%d" without memory.
    int PrepareAdjustment();

    // ---- Report ----

    // The result tables and the closure tables, written to `path` atomically: 1, -1 for no path, -9
    // when the file cannot be written (the old one then untouched).
    int WriteClosureReport(const char* path) const;
    // The same text (GBK).
    std::string BuildClosureReport() const;

    // ---- Files ----

    // Save, SaveToMemory, Load and LoadFromMemory are the network file's (version 116).

    // The settings block in the layout of `version` (negative: the store's): 80, or -5.
    int WriteSettings(ondrava::ByteWriter* out, int version) const;

private:
    void Discard() override;
    void AppendClosureTables(std::string& out) const;
    int ParseNetworkPart(ondrava::ByteReader* in) override;
    void NetworkLoaded(const ondrava::ByteReader* in) override;
    int WriteNetwork(ondrava::ByteWriter* out, int oldVersion) override;
    int RefusedContent() const override;
    bool ValidObservation(int station, int obs) const;
    void MarkModified(int flags) { SetModifiedFlags(ModifiedFlags() | flags); }
    int PrepareHeights(int knownSlots);
    int PreparePlane(int knownSlots);

    PlaneNetworkSettings settings_;
    int currentStation_ = -1;
    std::vector<NetStationEntry> stations_;
    std::vector<NET_AZIMUTH> azimuths_;
    CPlaneAdjust plane_;
    CLevelAdjust height_;
    // The size of the file as loaded: a shorter save is padded with 0xFF up to it.
    std::size_t loadedSize_ = 0;
};
