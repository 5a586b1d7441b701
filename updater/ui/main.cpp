// Stavlin: brings the installed OndravaPc up to the version the update server offers, then starts it.

#include "platform/broken_pipe.h"
#include "platform/freed_memory.h"
#include "updater/ui/stavlin_app.h"


int main(int argc, char* argv[]) {
    // Before anything is allocated in earnest and before any thread starts.
    ondrava::KeepFreedMemoryInProcess();
    // A cancelled download shuts its connection; the TLS alert written to it afterwards must fail with
    // EPIPE, not end the program.
    ondrava::KeepBrokenPipesFromEndingTheProgram();
    CStavlinApp app(argc, argv);
    return app.InitInstance();
}
