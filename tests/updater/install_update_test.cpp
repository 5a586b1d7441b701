// The installer against a loopback https server: a package installed with its names, bytes and modes;
// hostile names and damaged packages refused before anything changes; a failing step anywhere in the
// install undone to the last byte and mode; an installation it cannot write refused before the
// download; a cancel during the download.

#include "updater/install_update.h"

#include "platform/atomic_file.h"
#include "platform/text_codec.h"
#include "update/download_request.h"
#include "updater/md5_checksum.h"
#include "updater/package_stage.h"

#include "tests/support/atomic_file_calls.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_folder.h"
#include "tests/updater/folder_snapshot.h"
#include "tests/updater/test_zip.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

namespace {

using namespace ondrava;
using namespace ondrava::test;
namespace fs = std::filesystem;
using Report = std::pair<int, std::int64_t>;

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

unsigned ModeOf(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

struct Outcome {
    bool result = false;
    std::vector<Report> statuses;
    std::vector<std::string> fileNames;
    std::vector<std::string> messages;

    bool Has(Report report) const {
        return std::find(statuses.begin(), statuses.end(), report) != statuses.end();
    }
};

// A program folder with an installed OndravaPc, a work folder, and an https server on loopback that
// publishes packages below "/pkg/" and records what it is asked for.
class InstallFixture {
public:
    InstallFixture()
        : certificate_(MakeLoopbackCertificate(certificates_.Path(), "updates")), server_(&certificate_) {
        const char* saved = std::getenv("SSL_CERT_FILE");
        if (saved) savedCertFile_ = saved;
        hadCertFile_ = saved != nullptr;
        ::setenv("SSL_CERT_FILE", certificate_.certificateFile.c_str(), 1);
        server_.Server().Get("/pkg/(.*)", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            requested_.push_back(request.matches[1]);
            auto found = published_.find(request.matches[1]);
            if (found == published_.end()) {
                response.status = 404;
                return;
            }
            response.set_content(found->second, "application/octet-stream");
        });
        // Sends a first part and stalls until the server goes.
        server_.Server().Get("/slow/(.*)", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(1000000, "application/octet-stream",
                                          [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                              if (offset > 0) {
                                                  server_.WaitReleased(std::chrono::seconds(20));
                                                  return false;
                                              }
                                              std::string part(25000, 's');
                                              sink.write(part.data(), part.size());
                                              return true;
                                          });
        });
        server_.Server().Get("/failing/(.*)", [](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
        });
        // Announces 100,000 bytes, sends 25,000 and closes the connection.
        server_.Server().Get("/cut/(.*)", [](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(100000, "application/octet-stream",
                                          [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                              if (offset > 0) return false;
                                              std::string part(25000, 'c');
                                              sink.write(part.data(), part.size());
                                              return true;
                                          });
        });
        server_.Start();
        fs::create_directories(Program() / "data");
        fs::create_directories(Work());
        Install("OndravaPc", "old program", 0750);
        Install("data/road.dat", "old data", 0640);
        Install("keep.txt", "untouched", 0600);
    }
    ~InstallFixture() {
        if (hadCertFile_) ::setenv("SSL_CERT_FILE", savedCertFile_.c_str(), 1);
        else ::unsetenv("SSL_CERT_FILE");
    }

    fs::path Root() const { return root_.Path(); }
    fs::path Program() const { return root_.Path() / "program"; }
    fs::path Work() const { return root_.Path() / "work"; }
    LoopbackServer& Server() { return server_; }

    void Install(const std::string& name, const std::string& bytes, mode_t mode) {
        root_.WriteFile("program/" + name, bytes);
        ::chmod((Program() / name).c_str(), mode);
    }

    void Publish(const std::string& name, const std::string& bytes) {
        std::lock_guard lock(mutex_);
        published_[name] = bytes;
    }
    std::vector<std::string> Requested() {
        std::lock_guard lock(mutex_);
        return requested_;
    }

    // "update_pc.txt" as the update check leaves it (GBK); a negative flag leaves a key out.
    void WriteInfo(const std::string& file, const std::string& md5, const std::vector<std::string>& dest,
                   bool withMd5 = true) {
        std::string text = "[ONDRAVA_FLAG]:=231}\r\n[ONDRAVA_URL]:=" + server_.BaseUrl() + "pkg/}\r\n" +
                           "[ONDRAVA_FILE]:=" + file + "}\r\n[ONDRAVA_INFO]:=新版本}\r\n[ONDRAVA_LENGTH]:=" +
                           std::to_string(PublishedSize(file)) + "}\r\n";
        if (withMd5) text += "[ONDRAVA_MD5]:=" + md5 + "}\r\n";
        for (const std::string& pair : dest) text += "[ONDRAVA_DEST]:=" + pair + "}\r\n";
        std::ofstream(Work() / kUpdateInfoFileName, std::ios::binary) << Utf8ToGbk(text);
    }

    Outcome Run(InstallCancel& cancel, std::function<void(int, std::int64_t)> also = {}) {
        Outcome outcome;
        std::mutex mutex;
        InstallReports reports;
        reports.status = [&](int code, std::int64_t value) {
            {
                std::lock_guard lock(mutex);
                outcome.statuses.emplace_back(code, value);
            }
            if (also) also(code, value);
        };
        reports.fileName = [&](const std::string& name) { outcome.fileNames.push_back(name); };
        reports.message = [&](const std::string& text) { outcome.messages.push_back(text); };
        outcome.result = InstallUpdate({Program(), Work()}, reports, cancel);
        return outcome;
    }
    Outcome Run() {
        InstallCancel cancel;
        return Run(cancel);
    }

private:
    std::size_t PublishedSize(const std::string& name) {
        std::lock_guard lock(mutex_);
        auto found = published_.find(name);
        return found == published_.end() ? 0 : found->second.size();
    }

    TempFolder root_;
    TempFolder certificates_;
    TestCertificate certificate_;
    LoopbackServer server_;
    std::mutex mutex_;
    std::map<std::string, std::string> published_;
    std::vector<std::string> requested_;
    std::string savedCertFile_;
    bool hadCertFile_ = false;
};

std::string Md5Of(const std::string& bytes) {
    TempFolder folder;
    return CMD5Checksum::GetMD5(folder.WriteFile("bytes", bytes));
}

// The package of version 231: a new OndravaPc (executable), a new data file, a document named in
// UTF-8 and a file named in GBK, as an archive made on Windows would name it.
std::vector<TestZipEntry> Version231() {
    return {ZipFile("OndravaPc", "new program 231", 0100755), ZipFolder("data/"),
            ZipFile("data/road.dat", "new data 231", 0100644),
            TestZipEntry{"说明.txt", "read me", 0100755, true},
            TestZipEntry{"\xB5\xC0\xC2\xB7.txt", "road", 0100644, false}};
}
const std::vector<std::string> kVersion231Dest = {"OndravaPc,OndravaPc", "data\\road.dat,", "说明.txt,doc.txt",
                                                  "道路.txt,道路.txt"};

mode_t Umask() {
    mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

TEST(InstallUpdate, InstallsThePackageWithItsModesAndLeavesNothingBehind) {
    InstallFixture fixture;
    const std::string zip = TestZipBytes(Version231());
    fixture.Publish("OndravaPc-231.zip", zip);
    fixture.WriteInfo("OndravaPc-231.zip", Md5Of(zip), kVersion231Dest);

    Outcome outcome = fixture.Run();
    EXPECT_TRUE(outcome.result);
    EXPECT_TRUE(outcome.messages.empty());
    EXPECT_EQ(outcome.fileNames, std::vector<std::string>{"OndravaPc-231.zip"});
    ASSERT_GE(outcome.statuses.size(), 7u);
    EXPECT_EQ(outcome.statuses[0], Report(7, 1));
    EXPECT_EQ(outcome.statuses[1], Report(2, static_cast<std::int64_t>(zip.size())));
    EXPECT_EQ(outcome.statuses[2], Report(4, static_cast<std::int64_t>(zip.size())));
    EXPECT_EQ(outcome.statuses[3], Report(5, 0));
    // Unpacking moves the bar from 0 to 100 (code 3), each position once.
    EXPECT_EQ(outcome.statuses[4], Report(3, 0));
    for (std::size_t i = 5; i + 1 < outcome.statuses.size(); ++i) {
        EXPECT_EQ(outcome.statuses[i].first, 3);
        EXPECT_GT(outcome.statuses[i].second, outcome.statuses[i - 1].second);
    }
    EXPECT_EQ(outcome.statuses[outcome.statuses.size() - 2], Report(3, 100));
    EXPECT_EQ(outcome.statuses.back(), Report(9, 0));

    const fs::path program = fixture.Program();
    // Replaced files keep their permissions; execute bits follow the entry; a new name gets the
    // usual mode, with execute bits only when its entry has them.
    EXPECT_EQ(FileBytes(program / "OndravaPc"), "new program 231");
    EXPECT_EQ(ModeOf(program / "OndravaPc"), 0750u);
    EXPECT_EQ(FileBytes(program / "data" / "road.dat"), "new data 231");
    EXPECT_EQ(ModeOf(program / "data" / "road.dat"), 0640u);
    const mode_t usual = 0666 & ~Umask();
    EXPECT_EQ(FileBytes(program / "doc.txt"), "read me");
    EXPECT_EQ(ModeOf(program / "doc.txt"), usual | ((usual & 0444) >> 2));
    EXPECT_EQ(FileBytes(program / "道路.txt"), "road");
    EXPECT_EQ(ModeOf(program / "道路.txt"), usual);
    EXPECT_EQ(FileBytes(program / "keep.txt"), "untouched");
    EXPECT_EQ(Take(program).size(), 6u); // the five files and "data": no temporary, no backup
    EXPECT_EQ(EntriesIn(fixture.Work()), 0);
}

// A package without ".zip" is itself the new file of its name; it keeps the mode of the file it
// replaces. DEST sources are looked for in the (empty) extraction folder, so a DEST pair beside it
// fails the whole install.
TEST(InstallUpdate, APackageWithoutZipReplacesItsOwnName) {
    InstallFixture fixture;
    fixture.Publish("OndravaPc", "plain program 231");
    fixture.WriteInfo("OndravaPc", Md5Of("plain program 231"), {});
    Outcome outcome = fixture.Run();
    EXPECT_TRUE(outcome.result);
    EXPECT_TRUE(outcome.Has({9, 0}));
    EXPECT_EQ(FileBytes(fixture.Program() / "OndravaPc"), "plain program 231");
    EXPECT_EQ(ModeOf(fixture.Program() / "OndravaPc"), 0750u);
    EXPECT_EQ(EntriesIn(fixture.Work()), 0);

    const Snapshot before = Take(fixture.Program());
    fixture.Publish("OndravaPc", "plain program 232");
    fixture.WriteInfo("OndravaPc", Md5Of("plain program 232"), {"helper,helper"});
    outcome = fixture.Run();
    EXPECT_TRUE(outcome.Has({1, 2}));
    EXPECT_FALSE(outcome.Has({9, 0}));
    EXPECT_EQ(Take(fixture.Program()), before);
    EXPECT_EQ(EntriesIn(fixture.Work()), 0);
}

// A DEST target the program folder cannot hold (its folder missing, a file on its way, a name too
// long) fails as a copy would: the install ends with (1, 2) and nothing changed.
TEST(InstallUpdate, ADestTargetTheFolderCannotHoldFailsTheWholeInstall) {
    const std::string longName(300, 'n');
    const struct {
        const char* name;
        std::string target;
    } rows[] = {
        {"missing folder", "missing/doc.txt"},
        {"a file on its way", "keep.txt/doc.txt"},
        {"a folder name too long", longName + "/doc.txt"},
        {"a file name too long", longName},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        InstallFixture fixture;
        const std::string zip = TestZipBytes(Version231());
        fixture.Publish("p.zip", zip);
        fixture.WriteInfo("p.zip", Md5Of(zip), {"OndravaPc,OndravaPc", "说明.txt," + row.target});
        const Snapshot before = Take(fixture.Program());

        Outcome outcome = fixture.Run();
        EXPECT_TRUE(outcome.result);
        EXPECT_TRUE(outcome.Has({1, 2}));
        EXPECT_FALSE(outcome.Has({9, 0}));
        EXPECT_EQ(Take(fixture.Program()), before);
        EXPECT_EQ(EntriesIn(fixture.Work()), 0);
    }
}

// Names that would leave their folder refuse the package ("升级文件已损坏."): nothing changes anywhere,
// and names of the information file are refused before anything is fetched.
TEST(InstallUpdate, HostileNamesRefuseThePackage) {
    TestZipEntry link = ZipFile("link", "../../evil", 0120777);
    const struct {
        const char* name;
        std::vector<TestZipEntry> extra; // beside the entries of version 231
        std::string file = "p.zip";
        std::vector<std::string> dest = kVersion231Dest;
        bool fetched = true;
    } rows[] = {
        {"entry going up", {ZipFile("../evil", "evil")}},
        {"absolute entry", {ZipFile("/abs/evil", "evil")}},
        {"entry going up by backslashes", {ZipFile("a\\..\\..\\evil", "evil")}},
        {"entry with a drive", {ZipFile("C:\\evil", "evil")}},
        {"entry that is a link", {link}},
        {"entry with a NUL", {ZipFile("evil~.txt", "evil")}}, // the '~' becomes a NUL below
        {"FILE going up", {}, "../x", kVersion231Dest, false},
        {"FILE in a folder", {}, "a/b.zip", kVersion231Dest, false},
        {"FILE the information file", {}, "update_pc.txt", kVersion231Dest, false},
        {"DEST target going up", {}, "p.zip", {"OndravaPc,../x"}, false},
        {"DEST source going up", {}, "p.zip", {"../../x,OndravaPc"}, false},
        {"DEST target absolute", {}, "p.zip", {"OndravaPc,/tmp/x"}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        InstallFixture fixture;
        std::vector<TestZipEntry> entries = Version231();
        entries.insert(entries.end(), row.extra.begin(), row.extra.end());
        std::string zip = TestZipBytes(entries);
        // minizip's writer takes names as C strings; the NUL goes into both headers afterwards.
        for (std::size_t at; (at = zip.find("evil~.txt")) != std::string::npos;) zip[at + 4] = '\0';
        fixture.Publish("p.zip", zip);
        const Snapshot before = Take(fixture.Root());
        fixture.WriteInfo(row.file, Md5Of(zip), row.dest);

        Outcome outcome = fixture.Run();
        EXPECT_FALSE(outcome.result);
        EXPECT_EQ(outcome.messages, std::vector<std::string>{kDamagedPackageText});
        EXPECT_FALSE(outcome.Has({9, 0}));
        EXPECT_FALSE(outcome.Has({1, 2}));
        EXPECT_EQ(Take(fixture.Root()), before);
        EXPECT_FALSE(fs::exists(fs::symlink_status(fixture.Root().parent_path() / "evil")));
        EXPECT_FALSE(fs::exists("/abs"));
        EXPECT_EQ(fixture.Requested().empty(), !row.fetched);
    }
}

// A package that fails its check is removed with the information file; the program folder stays.
TEST(InstallUpdate, PackagesFailingTheirCheckChangeNothing) {
    const std::string zip = TestZipBytes(Version231());
    std::vector<TestZipEntry> badCrcEntries = Version231();
    badCrcEntries[2].wrongCrc = true;
    const std::string badCrc = TestZipBytes(badCrcEntries);
    const std::string right = Md5Of(zip);
    // Past the bound of a package's entries, refused before any is unpacked.
    std::vector<TestZipEntry> manyEntries = Version231();
    while (manyEntries.size() < kMaxPackageEntries + 1) manyEntries.push_back(ZipFile("f" + std::to_string(manyEntries.size()), ""));
    const std::string tooMany = TestZipBytes(manyEntries);
    const struct {
        const char* name;
        std::string served;
        std::string md5;
        bool withMd5 = true;
    } rows[] = {
        {"wrong digest", zip, Md5Of("something else")},
        {"digest in lower case", zip, Lower(right)},
        {"no digest", zip, "", false},
        {"empty digest", zip, ""},
        {"31 digits", zip, right.substr(0, 31)},
        {"33 digits", zip, right + "0"},
        {"32 characters, not all digits", zip, right.substr(0, 31) + "G"},
        {"an empty package, digest of nothing", "", "D41D8CD98F00B204E9800998ECF8427E"},
        {"bad CRC in an entry", badCrc, Md5Of(badCrc)},
        {"too many entries", tooMany, Md5Of(tooMany)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        InstallFixture fixture;
        fixture.Publish("p.zip", row.served);
        const Snapshot before = Take(fixture.Program());
        fixture.WriteInfo("p.zip", row.md5, kVersion231Dest, row.withMd5);

        Outcome outcome = fixture.Run();
        EXPECT_FALSE(outcome.result);
        EXPECT_EQ(outcome.messages, std::vector<std::string>{kDamagedPackageText});
        EXPECT_FALSE(outcome.Has({9, 0}));
        EXPECT_FALSE(outcome.Has({1, 2}));
        EXPECT_EQ(Take(fixture.Program()), before);
        EXPECT_EQ(EntriesIn(fixture.Work()), 0);
    }
}

// A download that fails ((1, 1) from the download) is told as just that: the package is never
// checked (no "升级文件已损坏."), what arrived of it goes, and the information file stays for the next
// try. Nothing changes in the program folder.
TEST(InstallUpdate, AFailedDownloadIsToldOnceAndKeepsTheInformation) {
    RefusingPort refusing;
    TempFolder otherCertificates;
    const TestCertificate untrusted = MakeLoopbackCertificate(otherCertificates.Path(), "untrusted");
    LoopbackServer untrustedServer(&untrusted);
    untrustedServer.Server().Get("/(.*)", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("x", "application/zip");
    });
    untrustedServer.Start();
    const struct {
        const char* name;
        std::string folder; // below the fixture's server, or a whole address
    } rows[] = {
        {"not found", "missing/"},
        {"server error", "failing/"},
        {"connection dropped half-way", "cut/"},
        {"connection refused", refusing.BaseUrl()},
        {"certificate not trusted", untrustedServer.BaseUrl()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        InstallFixture fixture;
        const std::string zip = TestZipBytes(Version231());
        fixture.WriteInfo("p.zip", Md5Of(zip), kVersion231Dest);
        std::string info = FileBytes(fixture.Work() / kUpdateInfoFileName);
        const std::string url = row.folder.find("://") == std::string::npos ? fixture.Server().BaseUrl() + row.folder
                                                                            : row.folder;
        info.replace(info.find(fixture.Server().BaseUrl() + "pkg/"), fixture.Server().BaseUrl().size() + 4, url);
        std::ofstream(fixture.Work() / kUpdateInfoFileName, std::ios::binary) << info;
        const Snapshot before = Take(fixture.Program());

        Outcome outcome = fixture.Run();
        EXPECT_FALSE(outcome.result);
        EXPECT_TRUE(outcome.Has({1, 1}));
        EXPECT_FALSE(outcome.Has({5, 0}));
        EXPECT_TRUE(outcome.messages.empty());
        EXPECT_EQ(Take(fixture.Program()), before);
        EXPECT_EQ(FileBytes(fixture.Work() / kUpdateInfoFileName), info);
        EXPECT_EQ(EntriesIn(fixture.Work()), 1);
    }
}

// File calls that fail on their n-th use with a path (or a file opened with a path) below `folder`.
class FailingCalls {
public:
    FailingCalls(std::string folder, std::string call, int nth)
        : folder_(std::move(folder)), call_(std::move(call)), nth_(nth) {}

    AtomicFileCalls Calls() {
        AtomicFileCalls system = SystemAtomicFileCalls();
        AtomicFileCalls calls;
        calls.open = [this, system](const char* path, int flags, mode_t mode) {
            if (Fails("open", path)) return -1;
            int fd = system.open(path, flags, mode);
            std::lock_guard lock(mutex_);
            if (fd >= 0 && Below(path)) fds_.insert(fd);
            return fd;
        };
        calls.write = [this, system](int fd, const void* data, std::size_t size) -> ssize_t {
            if (Fails("write", fd)) return -1;
            return system.write(fd, data, size);
        };
        calls.fsync = [this, system](int fd) { return Fails("fsync", fd) ? -1 : system.fsync(fd); };
        calls.close = [this, system](int fd) {
            bool fails = Fails("close", fd);
            {
                std::lock_guard lock(mutex_);
                fds_.erase(fd);
            }
            int closed = system.close(fd);
            return fails ? -1 : closed;
        };
        calls.rename = [this, system](const char* from, const char* to) {
            return Fails("rename", from) ? -1 : system.rename(from, to);
        };
        calls.syncDirectory = [this, system](const char* folder) {
            return Fails("syncDirectory", folder) ? -1 : system.syncDirectory(folder);
        };
        return calls;
    }

    bool Failed() {
        std::lock_guard lock(mutex_);
        return failed_;
    }

private:
    bool Below(const std::string& path) const { return path.rfind(folder_, 0) == 0; }

    bool Fails(const char* call, const char* path) {
        std::lock_guard lock(mutex_);
        return Count(call, Below(path));
    }
    bool Fails(const char* call, int fd) {
        std::lock_guard lock(mutex_);
        return Count(call, fds_.count(fd) != 0);
    }
    bool Count(const char* call, bool below) {
        if (call_ != call || !below || ++seen_ != nth_) return false;
        failed_ = true;
        errno = EIO;
        return true;
    }

    const std::string folder_;
    const std::string call_;
    const int nth_;
    std::mutex mutex_;
    std::set<int> fds_;
    int seen_ = 0;
    bool failed_ = false;
};

// Version 231 replaces two files and adds two: the program folder takes (after the probe: open and
// close 1) four temporaries (open 2-5, write 1-4, fsync 1-4, close 2-5), six renames and the flush of
// two folders. A failure at any step leaves every file with its bytes and mode and nothing beside
// them; the user is sent to the full installer, (1, 2). A failed write while unpacking, or a journal
// that cannot be written into the work folder, is the same.
TEST(InstallUpdate, AFailureAnywhereIsUndoneToTheLastByte) {
    const struct {
        const char* name;
        const char* folder; // "program" or "work/update"
        const char* call;
        int nth;
        bool result;
    } rows[] = {
        {"creating the first temporary", "program", "open", 2, true},
        {"writing the third temporary", "program", "write", 3, true},
        {"flushing the last temporary", "program", "fsync", 4, true},
        {"closing the second temporary", "program", "close", 3, true},
        {"first rename, the old program to its backup", "program", "rename", 1, true},
        {"second rename, the new program onto its name", "program", "rename", 2, true},
        {"fourth rename", "program", "rename", 4, true},
        {"last rename, a new name", "program", "rename", 6, true},
        {"flushing a folder after the renames", "program", "syncDirectory", 1, true},
        {"unpacking the second file", "work/update", "write", 2, false},
        {"writing the journal", "work", "rename", 1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        InstallFixture fixture;
        const std::string zip = TestZipBytes(Version231());
        fixture.Publish("p.zip", zip);
        fixture.WriteInfo("p.zip", Md5Of(zip), kVersion231Dest);
        const Snapshot before = Take(fixture.Program());

        FailingCalls failing((fixture.Root() / row.folder).string(), row.call, row.nth);
        Outcome outcome;
        {
            ScopedAtomicFileCalls scoped(failing.Calls());
            outcome = fixture.Run();
        }
        EXPECT_TRUE(failing.Failed());
        EXPECT_EQ(outcome.result, row.result);
        EXPECT_TRUE(outcome.Has({1, 2}));
        EXPECT_FALSE(outcome.Has({9, 0}));
        EXPECT_TRUE(outcome.messages.empty());
        EXPECT_EQ(Take(fixture.Program()), before);
        EXPECT_EQ(EntriesIn(fixture.Work()), 0);
    }
}

// An installation the user cannot write is not updated, and its package never fetched.
TEST(InstallUpdate, AProgramFolderThatTakesNoFileIsRefusedBeforeTheDownload) {
    InstallFixture fixture;
    const std::string zip = TestZipBytes(Version231());
    fixture.Publish("p.zip", zip);
    fixture.WriteInfo("p.zip", Md5Of(zip), kVersion231Dest);
    const Snapshot before = Take(fixture.Program());
    FailingCalls failing(fixture.Program().string(), "open", 1);
    Outcome outcome;
    {
        ScopedAtomicFileCalls scoped(failing.Calls());
        outcome = fixture.Run();
    }
    EXPECT_FALSE(outcome.result);
    EXPECT_EQ(outcome.statuses, std::vector<Report>{Report(1, 2)});
    EXPECT_TRUE(fixture.Requested().empty());
    EXPECT_EQ(Take(fixture.Program()), before);
}

// A cancel during the download ends the install silently after the download's (1, 3): the partial
// package goes, nothing is installed.
TEST(InstallUpdate, CancelDuringTheDownloadInstallsNothing) {
    InstallFixture fixture;
    const std::string zip = TestZipBytes(Version231());
    fixture.Publish("p.zip", zip);
    fixture.WriteInfo("p.zip", Md5Of(zip), kVersion231Dest);
    // The package is asked from the stalling address.
    std::string info = FileBytes(fixture.Work() / kUpdateInfoFileName);
    info.replace(info.find("/pkg/"), 5, "/slow/");
    std::ofstream(fixture.Work() / kUpdateInfoFileName, std::ios::binary) << info;
    const Snapshot before = Take(fixture.Program());

    InstallCancel cancel;
    Outcome outcome = fixture.Run(cancel, [&](int code, std::int64_t) {
        if (code == kUpdateProgress) cancel.Cancel();
    });
    EXPECT_FALSE(outcome.result);
    EXPECT_TRUE(outcome.Has({1, 3}));
    EXPECT_FALSE(outcome.Has({9, 0}));
    EXPECT_TRUE(outcome.messages.empty());
    EXPECT_EQ(Take(fixture.Program()), before);
    EXPECT_FALSE(fs::exists(fixture.Work() / "p.zip"));
}

} // namespace
