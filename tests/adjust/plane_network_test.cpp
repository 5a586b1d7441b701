// The control network store: the ".con" bytes, its observation operations, the two-engine
// preparation, versions, and the faults mended: height differences of slope sights, known points
// counted by name, loads that never write, names the file cannot keep, failed saves on Close.

#include "adjust/plane_network.h"

#include "tests/adjust/failing_allocation.h"
#include "tests/adjust/network_fixture.h"
#include "tests/model/record_bytes.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace ondrava::test;

// A direction or distance of -1 stands for one that was not observed. The meaning of `third`
// depends on the job's observation type; in the slope sight test it is the vertical angle in
// degrees.
NET_OBSERVATION Obs(std::string_view target, double direction, double distance, double third = 0.0,
                    double targetHeight = -1.0) {
    NET_OBSERVATION obs{};
    SetName(obs.Target, target);
    obs.Direction = direction;
    obs.Distance = distance;
    obs.VerticalOrHeight = third;
    obs.TargetHeight = targetHeight;
    return obs;
}

// The station has to be in the store first, because its index is what ties the observations to it.
// Records are passed in plain form here, and the index is returned for later calls.
int Station(CPlaneNetwork& net, std::string_view name, double instrumentHeight,
            const std::vector<NET_OBSERVATION>& observations) {
    NET_STATION station{};
    SetName(station.Name, name);
    station.InstrumentHeight = instrumentHeight;
    const int index = net.AddStation(station);
    for (const NET_OBSERVATION& obs : observations)
        net.AddObservation(obs, index);
    return index;
}

// Puts the record straight into the store's list, so it has to be scrambled here first, with the
// store's own version. Kind 2 is used for azimuths, kind 1 for observations.
void AddAzimuth(CPlaneNetwork& net, std::string_view from, std::string_view to, double degrees) {
    NET_AZIMUTH azimuth{};
    SetName(azimuth.From, from);
    SetName(azimuth.To, to);
    azimuth.Azimuth = degrees;
    ScramblePlaneNetRecord(&azimuth, 2, net.Version());
    net.AzimuthList().push_back(azimuth);
}

// A polar job: K1 and K2 known, P seen from K1 with a direction and a distance.
void PolarJob(CPlaneNetwork& net) {
    // K2 lies 500 m from K1 along X and is sighted at 0. P, at 53.13 degrees and 500 m, therefore
    // falls 300 m further in X and 400 m in Y, at 1300, 1400.
    net.AddRecord(Known("K1", 1000.0, 1000.0, 10.0), -1);
    net.AddRecord(Known("K2", 1500.0, 1000.0, 12.0), -1);
    Station(net, "K1", 1.5, {Obs("K2", 0.0, -1.0), Obs("P", 53.13010235415598, 500.0)});
}

// Fixes the layout of the part that precedes the stations: 4 bytes of version (hex 74 is 116), 520
// for the known point slots, 180 for five azimuths of 36 bytes, 8 for grade and type, 40 for the
// precisions and 32 for the limits, 784 in all. The offsets in the tests below build on these
// sizes.
TEST(PlaneNetworkFile, EmptyJobByteForByte) {
    CPlaneNetwork net;
    std::vector<unsigned char> image;
    ASSERT_EQ(net.SaveToMemory(&image), 784);
    // Five empty azimuth slots; grade and type 0; five precisions of 1.0; four limits of 0.
    const Bytes expected = ParseHex("00 00 00 74 FFx520 FFx180 BFx8 "
                                    "80 4F BFx6 80 4F BFx6 80 4F BFx6 80 4F BFx6 80 4F BFx6 BFx32");
    EXPECT_EQ(Hex(image), Hex(expected));
}

// Goes through a real file and back, then compares the second image with the bytes on disk. Any
// field lost, changed or rewritten differently on the way shows up there, even if no check below
// names it.
TEST(PlaneNetworkFile, SaveLoadSaveKeepsEveryByteWithChineseNames) {
    TempFolder folder;
    MessageRecorder messages;
    const std::string path = (folder.Path() / "net.con").string();
    CPlaneNetwork net;
    net.AddRecord(Known(Gbk("导线点一"), 3000.5, 4000.25, 88.0), -1);
    net.AddRecord(Known("K2", 3100.0, 4100.0, 0.0), -1);
    net.Settings().grade = 2;
    net.Settings().observationType = 3;
    net.Settings().traverseLimit = 15000.0;
    AddAzimuth(net, Gbk("导线点一"), "K2", 45.5);
    // Covers a negative third value and a target height of 0.0, which must come back as 0.0 and
    // not turn into the -1 default.
    Station(net, Gbk("导线点一"), 1.55, {Obs("K2", 0.0, 141.42, 0.5, 1.2), Obs(Gbk("测站二"), 90.25, 77.7, -0.3, 0.0)});
    // A station without observations still has to be written and counted on loading.
    Station(net, Gbk("测站二"), 1.4, {});
    ASSERT_GT(net.Save(path.c_str()), 0);
    // A successful save clears the modified flags.
    EXPECT_EQ(net.ModifiedFlags(), 0);
    const std::vector<unsigned char> file = ReadBytes(path);

    CPlaneNetwork again;
    // Load returns the number of bytes it took in, here the whole file.
    ASSERT_EQ(again.Load(path.c_str()), static_cast<int>(file.size()));
    EXPECT_EQ(again.Settings().traverseLimit, 15000.0);
    ASSERT_EQ(again.Stations().size(), 2u);
    EXPECT_EQ(again.Stations()[0].station.InstrumentHeight, 1.55);
    NET_OBSERVATION obs;
    ASSERT_EQ(again.FindObservation(&obs, Gbk("导线点一").c_str(), Gbk("测站二").c_str()), 1);
    EXPECT_EQ(obs.Direction, 90.25);
    EXPECT_EQ(obs.TargetHeight, 0.0);
    ASSERT_EQ(again.AzimuthList().size(), 1u);
    std::vector<unsigned char> image;
    ASSERT_GT(again.SaveToMemory(&image), 0);
    EXPECT_EQ(image, file);
    // None of these steps may show a message.
    EXPECT_TRUE(messages.Texts().empty());
}

// Two rules of the format: no more than five azimuths are written, and a file does not get shorter
// when the job does. The freed space at the end is filled instead, and loading has to stop at that
// filling.
TEST(PlaneNetworkFile, KeepsFiveAzimuthsAndPadsAShrunkJob) {
    TempFolder folder;
    const std::string path = (folder.Path() / "net.con").string();
    CPlaneNetwork net;
    for (int i = 0; i < 6; ++i)
        AddAzimuth(net, "A" + std::to_string(i), "B", 10.0 * i);
    Station(net, "S1", 1.0, {Obs("T", 0.0, 10.0), Obs("U", 5.0, 20.0)});
    Station(net, "S2", 1.0, {Obs("T", 0.0, 10.0)});
    ASSERT_GT(net.Save(path.c_str()), 0);
    const std::size_t before = ReadBytes(path).size();
    // A station takes 24 bytes and an observation 48, so this file has 784 + 120 + 72 = 976 bytes.
    EXPECT_EQ(before, 784u + 24 + 2 * 48 + 24 + 48);

    CPlaneNetwork again;
    ASSERT_GT(again.Load(path.c_str()), 0);
    EXPECT_EQ(again.AzimuthList().size(), 5u); // the sixth was not saved
    // Takes out S1 with its two observations, 24 + 2 * 48 = 120 bytes.
    ASSERT_EQ(again.DeleteStation(0), 1);
    // Does not change the size, because azimuths occupy fixed slots in the first 784 bytes.
    ASSERT_EQ(again.DeleteAzimuth(0), 1);
    // Without a path the store writes back to the file it was loaded from.
    ASSERT_GT(again.Save(nullptr), 0);
    const std::vector<unsigned char> shrunk = ReadBytes(path);
    ASSERT_EQ(shrunk.size(), before);
    // The 120 bytes freed by S1 are at the end, S2 having moved up to follow the first 784 bytes.
    EXPECT_EQ(Hex(Bytes(shrunk.end() - 120, shrunk.end())), Hex(ParseHex("FFx120")));

    CPlaneNetwork third;
    // Loading counts 868 of the 976 bytes: the fixed part, S2 with its observation, and 12 bytes
    // of the filling, which are enough to recognise the end.
    EXPECT_EQ(third.Load(path.c_str()), static_cast<int>(784 + 24 + 48 + 12));
    ASSERT_EQ(third.Stations().size(), 1u);
    EXPECT_EQ(third.AzimuthList().size(), 4u);
}

// Each refused load has its own code and message, and must leave nothing behind in the store,
// neither old contents nor part of the new.
TEST(PlaneNetworkFile, ReadsVersion116OnlyAndLeavesTheStoreEmptyOtherwise) {
    MessageRecorder messages;
    CPlaneNetwork net;
    std::vector<unsigned char> image;
    ASSERT_EQ(net.SaveToMemory(&image), 784);
    struct Case {
        int version, code;
        const char* message;
    };
    for (const Case& c : {Case{115, -7, "不能读入低版本文件."}, Case{117, -8, "不能读入高版本文件."}}) {
        std::vector<unsigned char> other = image;
        // The version is stored with its high byte first, so byte 3 holds the whole of a small
        // number.
        other[3] = static_cast<unsigned char>(c.version);
        CPlaneNetwork store;
        // Put in so that the count of 0 below proves the refused load emptied the store.
        store.AddRecord(Known("OLD", 0, 0, 0), -1);
        EXPECT_EQ(store.LoadFromMemory(other), c.code);
        EXPECT_EQ(store.GetRecordCount(), 0);
        ASSERT_FALSE(messages.Texts().empty());
        EXPECT_EQ(messages.Texts().back(), c.message);
    }
    // An observation count beyond the file, and a station cut short.
    Station(net, "S", 1.0, {Obs("T", 0.0, 10.0)});
    ASSERT_GT(net.SaveToMemory(&image), 0);
    std::vector<unsigned char> tooMany = image;
    // The count is the last 4 bytes of the 24-byte station header, and + 3 is its lowest byte. The
    // file now announces two observations more than it holds.
    tooMany[784 + 20 + 3] ^= 0x02; // count 1 -> 3
    // Leaves 806 of 856 bytes, two short of the end of the station header at 808.
    std::vector<unsigned char> cut(image.begin(), image.end() - 50);
    for (const auto& bytes : {tooMany, cut}) {
        CPlaneNetwork store;
        EXPECT_EQ(store.LoadFromMemory(bytes), -4);
        EXPECT_TRUE(store.Stations().empty());
        EXPECT_EQ(messages.Texts().back(), "文件已损坏，不能读入.");
    }
}

// A file may stop after the known points. That is accepted quietly: the points are kept and there
// are no stations. The result is 0 and not a byte count, so a caller must not take 0 for a
// failure.
TEST(PlaneNetworkFile, EndingAfterTheSlotsHasNoNetworkPart) {
    MessageRecorder messages;
    CPlaneNetwork net;
    net.AddRecord(Known("K1", 1.0, 2.0, 3.0), -1);
    std::vector<unsigned char> image;
    ASSERT_EQ(net.SaveToMemory(&image), 784);
    // Cut right after the slots, and a point file's end mark there.
    std::vector<unsigned char> cut(image.begin(), image.begin() + 524);
    std::vector<unsigned char> marked = cut;
    marked.insert(marked.end(), 13, 0xFF);
    for (const auto& bytes : {cut, marked}) {
        CPlaneNetwork store;
        EXPECT_EQ(store.LoadFromMemory(bytes), 0);
        EXPECT_EQ(store.GetRecordCount(), 1);
        EXPECT_TRUE(store.Stations().empty());
    }
    EXPECT_TRUE(messages.Texts().empty());
}

// Neither the failed load nor the Close after it may write to the file, so its bytes are compared
// after both.
TEST(PlaneNetworkFile, LoadLeavesADamagedFileAsItIs) {
    TempFolder folder;
    MessageRecorder messages;
    const std::string path = (folder.Path() / "net.con").string();
    CPlaneNetwork net;
    net.AddRecord(Known("K1", 1.0, 2.0, 3.0), -1);
    Station(net, "S", 1.0, {Obs("T", 0.0, 10.0)});
    std::vector<unsigned char> image;
    ASSERT_GT(net.SaveToMemory(&image), 0);
    std::vector<unsigned char> tooMany = image;
    tooMany[784 + 20 + 3] ^= 0x02; // count 1 -> 3
    // 4 bytes of version and the first 26 of the slot area.
    std::vector<unsigned char> cutSlots(image.begin(), image.begin() + 30); // within the known point
    for (const auto& bytes : {tooMany, cutSlots}) {
        WriteBytes(path, bytes);
        CPlaneNetwork store;
        EXPECT_EQ(store.Load(path.c_str()), -4);
        // Returns 0 because the failed load left nothing to save.
        EXPECT_EQ(store.Close(), 0);
        EXPECT_EQ(ReadBytes(path), bytes);
    }
}

// Whatever allocation fails, the load ends with -5 and its message and leaves the store closed; a
// station that cannot be appended says so in its own words.
TEST(PlaneNetworkFile, LoadWithoutMemoryNamesWhatCouldNotBeAdded) {
    CPlaneNetwork net;
    net.AddRecord(Known("K1", 1.0, 2.0, 3.0), -1);
    AddAzimuth(net, "K1", "S1", 10.0);
    Station(net, "S1", 1.0, {Obs("T", 0.0, 10.0), Obs("U", 5.0, 20.0)});
    Station(net, "S2", 1.0, {Obs("T", 0.0, 10.0)});
    std::vector<unsigned char> image;
    ASSERT_GT(net.SaveToMemory(&image), 0);
    std::set<std::string> shown;
    long successes = 0;
    // The count given to FailingAllocation grows by one per round, which moves the failure through
    // the load step by step. The loop ends with the first load in which it no longer fires.
    for (bool fired = true; fired; ++successes) {
        MessageRecorder messages;
        CPlaneNetwork store;
        int result;
        {
            // Kept in a block of its own so that just the load runs with failing memory; the
            // checks and the message list below need allocations themselves. Fired has to be read
            // before the block ends.
            FailingAllocation failing(successes);
            result = store.LoadFromMemory(image);
            fired = failing.Fired();
        }
        if (!fired) {
            // The last round doubles as a check that the image is sound: with enough memory it
            // loads completely.
            EXPECT_EQ(result, static_cast<int>(image.size()));
            break;
        }
        ASSERT_EQ(result, -5) << successes;
        EXPECT_TRUE(store.Stations().empty());
        EXPECT_EQ(store.GetRecordCount(), 0);
        const std::vector<std::string> texts = messages.Texts();
        // One message per failure, so that a failure deep in the load is not reported again on the
        // way out.
        ASSERT_EQ(texts.size(), 1u) << successes;
        shown.insert(texts[0]);
    }
    // Other texts may turn up for other allocations; these two have to be among them.
    EXPECT_TRUE(shown.count("不能增加测段 -5")) << shown.size();
    EXPECT_TRUE(shown.count("不能增加测站 -5")) << shown.size();
}

// Adding the station succeeds; the name is refused when the job is saved, and the message quotes
// it so the user can find and change it.
TEST(PlaneNetworkFile, RefusesStationNamesThatWouldEndTheFile) {
    MessageRecorder messages;
    CPlaneNetwork net;
    Station(net, "ABCD@@@@", 1.0, {});
    std::vector<unsigned char> image;
    EXPECT_EQ(net.SaveToMemory(&image), -11);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"点名<ABCD@@@@>不能保存到文件，请修改。"}));
}

// Pins down the return codes, which differ between calls: a bad station index gives -1, a bad
// observation index gives 0 from get and set but -1 from delete.
TEST(PlaneNetwork, ObservationOperations) {
    MessageRecorder messages;
    CPlaneNetwork net;
    const int s = Station(net, "S", 1.0, {Obs("A", 0.0, 10.0), Obs("B", 45.0, 20.0)});
    NET_OBSERVATION obs;
    EXPECT_EQ(net.GetObservationCount(s), 2);
    EXPECT_EQ(net.GetObservationCount(7), -1);
    EXPECT_EQ(net.AddObservation(Obs("C", 1, 1), 7), -1);
    ASSERT_EQ(net.GetObservation(&obs, s, 1), 1);
    EXPECT_EQ(obs.Distance, 20.0);
    // One past the end. The record is cleared as well, so the 20.0 read before must not remain in
    // it.
    EXPECT_EQ(net.GetObservation(&obs, s, 2), 0);
    EXPECT_EQ(obs.Distance, 0.0);
    ASSERT_EQ(net.SetObservation(Obs("B", 46.0, 21.0), s, 1), 1);
    ASSERT_EQ(net.FindObservation(&obs, "S", "B"), 1);
    EXPECT_EQ(obs.Direction, 46.0);
    EXPECT_EQ(net.FindObservation(&obs, "S", "Z"), 0);
    EXPECT_EQ(net.SetObservation(obs, s, 9), 0);
    // Removes A, which moves B to index 0; the check of the stored record below relies on that.
    EXPECT_EQ(net.DeleteObservation(s, 0), 1);
    EXPECT_EQ(net.DeleteObservation(s, 5), -1);
    EXPECT_EQ(net.GetObservationCount(s), 1);
    // Observations are held scrambled.
    NET_OBSERVATION stored = net.Stations()[s].observations[0];
    // Scrambling a second time restores the plain record. It works in place, hence the copy, which
    // leaves the store's own record untouched.
    ScramblePlaneNetRecord(&stored, 1, 116);
    EXPECT_EQ(stored.Direction, 46.0);
    EXPECT_EQ(net.DeleteAzimuth(0), -1);
    // Seven calls above report a bad index or a missing target, yet there is one message, so
    // callers have to look at the return values.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Remove Dir Error"}));
}

// A known point is tied to stations and observations by its name alone, so renaming K1 has to
// change the station standing on it and the sight from K2 back to it. Otherwise both would refer
// to a point that no longer exists.
TEST(PlaneNetwork, RenamesAKnownPointThroughTheJob) {
    MessageRecorder messages;
    CPlaneNetwork net;
    PolarJob(net);
    Station(net, "K2", 1.0, {Obs("K1", 0.0, -1.0)});
    // Renaming slot 0 to a name held by another slot is refused, since two points could then not
    // be told apart.
    EXPECT_EQ(net.SetKnownPoint(Known("K2", 0, 0, 0), 0), 0); // K2 is slot 1
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"点名<K2>已存在。"}));
    EXPECT_EQ(net.SetKnownPoint(Known("K9", 0, 0, 0), 5), 0); // no such slot
    ASSERT_EQ(net.SetKnownPoint(Known("K7", 1000.0, 1000.0, 10.0), 0), 1);
    COORDINATE point;
    ASSERT_EQ(net.GetRecord(&point, 0), 1);
    EXPECT_STREQ(point.Name, "K7");
    // K1 was occupied as the first station.
    EXPECT_STREQ(net.Stations()[0].station.Name, "K7");
    NET_OBSERVATION obs;
    // The sight from K2, the second station.
    ASSERT_EQ(net.GetObservation(&obs, 1, 0), 1);
    EXPECT_STREQ(obs.Target, "K7");
    EXPECT_NE(net.ModifiedFlags(), 0);
}

TEST(PlaneNetwork, SlopeSightsGiveTheSameHorizontalDistanceToBothEngines) {
    // Type 4: 100 m at +30 degrees from A (i 1.5) to B (v 1.2), and back at -30 degrees (i 1.4,
    // v 1.6). Each sight is i + S sin V - v before the two are averaged: 50.3 and -50.2 give 50.25.
    CPlaneNetwork net;
    net.AddRecord(Known("A", 1000.0, 1000.0, 100.0), -1);
    net.AddRecord(Known("K", 2000.0, 1000.0, 0.0), -1);
    net.Settings().observationType = 4;
    Station(net, "A", 1.5, {Obs("K", 0.0, -1.0, 0.0, -1.0), Obs("B", 90.0, 100.0, 30.0, 1.2)});
    Station(net, "B", 1.4, {Obs("A", 0.0, 100.0, -30.0, 1.6)});
    ASSERT_EQ(net.PrepareAdjustment(), 1);
    const CPlaneAdjust& plane = net.PlaneEngine();
    // The sights there and back are merged into one distance, and the -1 from A to K adds none.
    ASSERT_EQ(plane.DistanceCount(), 1);
    // 100 m * cos 30 degrees, the same from both ends.
    EXPECT_NEAR(plane.Distances()[0], 86.60254037844386, 1e-9);
    CLevelAdjust& height = net.HeightEngine();
    ASSERT_EQ(height.ObservationCount(), 1);
    EXPECT_NEAR(height.HeightDifferences()[0], 50.25, 1e-9);
    // The weight falls with the horizontal distance, 1000 / D, here about 11.547.
    EXPECT_NEAR(height.Weights()[0], 1000.0 / 86.60254037844386, 1e-6);
    // K counts as known although its height is 0.0.
    EXPECT_EQ(height.KnownCount(), 2);
    ASSERT_EQ(height.Adjust(), 1);
    // Index 2 is B, after the known points A and K: 100 + 50.25.
    EXPECT_NEAR(height.Heights()[2], 150.25, 1e-9);
    ASSERT_EQ(plane.KnownCount(), 2);
    EXPECT_EQ(net.PlaneEngine().Adjust(), 1);
    // Entries 4 and 5 are X and Y of point 2. B is sighted at 90 degrees from the line to K, which
    // runs along X, so the full distance goes into Y.
    EXPECT_NEAR(plane.Coordinates()[4], 1000.0, 1e-6);
    EXPECT_NEAR(plane.Coordinates()[5], 1000.0 + 86.60254037844386, 1e-6);

    // Type 2: heights only, the plane engine stays empty.
    net.Settings().observationType = 2;
    // Preparing again must also clear what the previous run put into the plane engine, which held
    // A, K and B.
    ASSERT_EQ(net.PrepareAdjustment(), 1);
    EXPECT_EQ(net.PlaneEngine().PointCount(), 0);
    EXPECT_EQ(net.HeightEngine().ObservationCount(), 1);
}

// Follows what the preparation leaves out: a known point entered twice, a target without a name, a
// station without a name, and -1 values. A station without observations still becomes a point.
TEST(PlaneNetwork, PreparesSetsDistancesAndKnownPointsByName) {
    CPlaneNetwork net;
    net.AddRecord(Known("K1", 1000.0, 1000.0, 0.0), -1);
    net.AddRecord(Known("K2", 1500.0, 1000.0, 0.0), -1);
    net.AddRecord(Known("K1", 1000.0, 1000.0, 0.0), -1); // the same point again
    // S sees K1 at 350 and K2 at 10 degrees: reduced to K1, 0 and 20. T has distances only.
    Station(net, "S", 1.0, {Obs("K1", 350.0, 100.0), Obs("K2", 10.0, 120.0), Obs("", 5.0, 3.0)});
    Station(net, "T", 1.0, {Obs("K1", -1.0, 120.5), Obs("S", -1.0, 99.0)});
    Station(net, "", 1.0, {Obs("K1", 1.0, 5.0)}); // a row not typed yet
    Station(net, "U", 1.0, {});
    AddAzimuth(net, "K1", "T", 30.0);
    ASSERT_EQ(net.PrepareAdjustment(), 1);
    const CPlaneAdjust& e = net.PlaneEngine();
    EXPECT_EQ(e.KnownCount(), 2);
    // Known points come first. T precedes S although S was added earlier as a station; the azimuth
    // from K1 also names T.
    EXPECT_EQ(e.PointNames(), (std::vector<std::string>{"K1", "K2", "T", "S", "U"}));
    // T has no directions and U no observations, so S alone forms a set; its station is point 3 in
    // the list above.
    EXPECT_EQ(e.SetCount(), 1);
    EXPECT_EQ(e.SetStations()[0], 3);
    ASSERT_EQ(e.DirectionCount(), 2);
    // 10 - 350 = -340, brought up by a full turn to 20 degrees.
    EXPECT_NEAR(e.Directions()[1] * 180.0 / 3.141592653589793, 20.0, 1e-12);
    // S-K1, S-K2, T-K1, and T-S averaged with... nothing (S-T was not observed from S).
    EXPECT_EQ(e.DistanceCount(), 4);
    // The first distance of T, following the two of S.
    EXPECT_EQ(e.Distances()[2], 120.5);
    EXPECT_NEAR(e.Azimuths()[0], 30.0 * 3.141592653589793 / 180.0, 1e-15);
    // Two coordinates for each of the five points, known ones included, and one orientation for
    // the set: 11.
    EXPECT_EQ(e.UnknownCount(), 2 * 5 + 1);
}

// A failed save must not cost the user the job: Close then returns the save's code and keeps
// stations and flags, so it can be called again.
TEST(PlaneNetwork, CloseAsksAndKeepsTheJobWhenTheSaveFails) {
    TempFolder folder;
    MessageRecorder messages;
    const std::string path = (folder.Path() / "sub" / "net.con").string();
    std::filesystem::create_directories(folder.Path() / "sub");
    CPlaneNetwork net;
    PolarJob(net);
    ASSERT_GT(net.Save(path.c_str()), 0);
    // A change after the save, so that Close has something to ask about.
    Station(net, "K2", 1.0, {});
    // With its folder gone, the file cannot be written and the save that follows the yes must
    // fail.
    std::filesystem::remove_all(folder.Path() / "sub");
    messages.Answer(IDYES);
    EXPECT_EQ(net.Close(), -9);
    EXPECT_EQ(net.Stations().size(), 2u);
    EXPECT_NE(net.ModifiedFlags(), 0);
    // Declining the save lets Close succeed and drop the job.
    messages.Answer(IDNO);
    EXPECT_EQ(net.Close(), 0);
    EXPECT_TRUE(net.Stations().empty());
    EXPECT_EQ(net.GetRecordCount(), 0);
    // The question comes again on the second Close, because the failed save left the job marked as
    // modified.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"数据已修改，是否保存?", "不能保存文件.",
                                                          "数据已修改，是否保存?"}));
}

} // namespace
