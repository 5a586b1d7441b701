#pragma once
// The levelling network store: one levelling job of up to ten known benchmarks (the ten fixed slots
// of its point file), the sections (测段) between named points, and for every section its field book
// of stations (测站) with the raw staff readings of the double-face (black/red) method. It computes the
// stations' check values and the sections' totals, turns the sections into observations of its
// CLevelAdjust engine, and keeps everything in a ".lev" file.
//
// ".lev" file: the point file (header and ten 52-byte slots), then the settings (grade, instrument
// type, weighting method as int32; the closure coefficient as a double from version 82), then each
// section (start name 12, end name 12, first back staff 4, date 4, station count 4, stations 32
// each), then twelve 0xFF bytes. Numbers are big-endian and, from version 62, every byte is XORed with
// the version's mask (0xBF for version 116); names are also reversed from version 62.
//
// Results: as each function says; -1 cannot read or no path, -4 a damaged file ("文件已损坏，不能
// 读入."), -5 no memory, -9 the save could not be committed ("不能保存文件."), -11 a name or value the
// file could not keep (Save writes nothing): a section start that would end the file when read back,
// or a grade stored as four 0xFF bytes, which reads back as "no network part".

#include "adjust/level_adjust.h"
#include "adjust/network_file.h"
#include "files/record_file.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Eight readings in 0.00001 m: back stadia 1, back black, back stadia 2, back red, fore stadia 1, fore
// black, fore stadia 2, fore red. Held in memory as stored (scrambled with the store's version).
struct LEVEL_STATION {
    std::int32_t Readings[8];
};
static_assert(sizeof(LEVEL_STATION) == 32);

// The stored part of a section (the layout ScrambleLevelNetRecord type 1 works on); held plain.
struct LEVEL_SECTION {
    char StartName[13];
    char EndName[13];
    char Reserved[2];
    std::int32_t Date;            // packed by the levelling view
    std::uint32_t FirstBackStaff; // selects the staff constant of station 0; valid below 0x10000
};
static_assert(sizeof(LEVEL_SECTION) == 36);
static_assert(offsetof(LEVEL_SECTION, Date) == 28 && offsetof(LEVEL_SECTION, FirstBackStaff) == 32);

// A section with its stations.
struct LevelSectionEntry {
    LEVEL_SECTION section{};
    std::vector<LEVEL_STATION> stations;
};

// Check values of one station (single precision).
struct LEVEL_STATION_RESULT {
    float DistanceSum;        // accumulated back - fore distance difference (m)
    float DistanceDifference; // back - fore (m)
    float BackDistance;       // m
    float ForeDistance;       // m
    float MeanDifference;     // mean height difference (m)
    float BlackDifference;    // m
    float RedDifference;      // m
    float BlackRedDifference; // mm
    float BackCheck;          // K + black - red of the back staff (mm)
    float ForeCheck;          // the same of the fore staff (mm)
};

struct LEVEL_SECTION_TOTALS {
    int StationCount;
    float MeanDifference; // m
    float BackDistance;   // m
    float ForeDistance;   // m
};

struct LevelNetworkSettings {
    int grade = 0;            // 0 "四等水准", 1 "三等水准", 2 "二等水准", 3 "一等水准"
    int instrumentType = 0;   // 1 "DS05水准仪" (readings shown with two decimals), else "DS3水准仪"
    int weighting = 0;        // 1 by station count, else by section length
    double closureCoefficient = 20.0; // n of the limit n sqrt(L) in mm
};

// Scrambles or unscrambles in place with `version`: type 1 a LEVEL_SECTION (names XORed and reversed
// from version 62, plain below; the two int32 fields reversed, XORed from 62), type 0 a LEVEL_STATION
// (each reading reversed, XORed from 62). Its own inverse.
void ScrambleLevelNetRecord(void* record, int type, int version);

class CLevelNetwork : public CNetworkFile {
public:
    static constexpr int kKnownSlots = 10;
    static constexpr std::uint32_t kValidStaffLimit = 0x10000;

    CLevelNetwork();
    // Discards the job without saving.
    ~CLevelNetwork() override;

    // Saves a modified job, then empties the store. A failed save keeps the job and its modified flag
    // and returns the save's code; otherwise the result of closing the point file.
    int Close();

    // ---- Sections and stations ----

    LevelNetworkSettings& Settings() { return settings_; }
    const LevelNetworkSettings& Settings() const { return settings_; }
    int CurrentSection() const { return currentSection_; }
    void SetCurrentSection(int section) { currentSection_ = section; }
    std::vector<LevelSectionEntry>& Sections() { return sections_; }
    const std::vector<LevelSectionEntry>& Sections() const { return sections_; }
    // The first valid section from start to end; -1 when none or a name is null.
    int FindSection(const char* start, const char* end) const;
    int GetStationCount(int section) const;
    // Zero-fills out; 1 with the plain readings, 0 for a bad index.
    int GetStation(LEVEL_STATION* out, int section, int station) const;
    // Check values of a station. With runningSum below 1e9 only this station is computed and its
    // distance difference added to runningSum; otherwise every station from 0 up to it. 1/0.
    int ComputeStation(LEVEL_STATION_RESULT* out, int section, int station, double runningSum) const;
    int GetSectionTotals(LEVEL_SECTION_TOTALS* out, int section) const;
    // Deletes the stations of a section: 1, or -1 for a bad index.
    int DeleteStations(int section);
    // Removes a section: 1, or -1 for a bad index.
    int DeleteSection(int index);

    // ---- Adjustment ----

    CLevelAdjust& Engine() { return engine_; }
    const CLevelAdjust& Engine() const { return engine_; }
    // Fills the engine from the known points and the valid sections: the number of observations,
    // 0 when none, -5 without memory.
    int PrepareAdjustment();

    // ---- Files ----

    // Save, SaveToMemory, Load and LoadFromMemory are the network file's (version 116).

    // The settings block in the layout of `version` (negative: the store's): bytes written, -5.
    int WriteSettings(ondrava::ByteWriter* out, int version) const;
    // Rewrites only the settings block of the file at the store's path (byte 524, in the file's own
    // layout: 12 bytes up to version 81, else 20) and commits the file atomically; the rest of its
    // bytes stay as they are. A file without a network part gets the whole job (Save). The block's
    // size, or a negative code: "不能保存文件." is shown and the store is marked modified, so that
    // closing it saves it whole.
    int WriteSettingsToFile();

private:
    void Discard() override;
    int ParseNetworkPart(ondrava::ByteReader* in) override;
    int WriteNetwork(ondrava::ByteWriter* out, int oldVersion) override;
    int RefusedContent() const override;
    bool ValidSection(int index) const;
    LEVEL_STATION PlainStation(int section, int station) const;

    LevelNetworkSettings settings_;
    int currentSection_ = -1;
    CLevelAdjust engine_;
    std::vector<LevelSectionEntry> sections_;
};
