// The main window's first paint, from the launch of the process, against a bare Qt main window
// launched the same way (goal: within 1.3x). Each iteration starts the start-up program
// (bench/startup_time.cpp) as a new process and takes the time it reports; its data, settings and
// desktop folders are a fresh temporary folder's. Run it on the display to be measured, for example
// under Xvfb: xvfb-run -a -s "-screen 0 1600x900x24" bench_first_paint.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// A folder of its own for the started programs, removed at the end.
struct StartFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("ondrava-first-paint-" + std::to_string(::getpid()));
    StartFolder() {
        std::filesystem::create_directories(path);
        for (const char* name : {"ONDRAVA_DATA_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"})
            ::setenv(name, (path / name).c_str(), 1);
        // No update server is asked: the check that follows the first paint stays silent.
        ::setenv("ONDRAVA_UPDATE_URL", "", 1);
    }
    ~StartFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// Starts the program once; its first paint in milliseconds after the launch, or a negative number.
double FirstPaintMs(bool bare) {
    static StartFolder folder;
    const auto launch = std::chrono::system_clock::now().time_since_epoch();
    ::setenv("ONDRAVA_LAUNCH_NS",
             std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(launch).count()).c_str(), 1);
    int out[2];
    if (::pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = {const_cast<char*>(ONDRAVA_STARTUP_PROGRAM)};
    if (bare) argv.push_back(const_cast<char*>("--bare"));
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, ONDRAVA_STARTUP_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(out[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    double painted = -1;
    if (std::sscanf(text.c_str(), "first_paint_ms %lf", &painted) != 1) return -1;
    return painted;
}

void FirstPaint(benchmark::State& state, bool bare) {
    for (auto _ : state) {
        const double ms = FirstPaintMs(bare);
        if (ms < 0) {
            state.SkipWithError("the start-up program did not report its first paint");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

void BM_FirstPaintOfTheProgram(benchmark::State& state) {
    FirstPaint(state, false);
}
BENCHMARK(BM_FirstPaintOfTheProgram)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FirstPaintOfABareMainWindow(benchmark::State& state) {
    FirstPaint(state, true);
}
BENCHMARK(BM_FirstPaintOfABareMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
