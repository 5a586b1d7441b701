// Stavlin: brings the installed OndravaPc up to the version the update server offers, then starts it.

#include "platform/broken_pipe.h"
#include "updater/ui/stavlin_app.h"


int main(int argc, char* argv[]) {
    // A cancelled download shuts its connection; the TLS alert written to it afterwards must fail with
    // EPIPE, not end the program.
    ondrava::KeepBrokenPipesFromEndingTheProgram();
    CStavlinApp app(argc, argv);
    return app.InitInstance();
}
