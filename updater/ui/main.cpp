// Stavlin: brings the installed OndravaPc up to the version the update server offers, then starts it.

#include "updater/ui/stavlin_app.h"

int main(int argc, char* argv[]) {
    CStavlinApp app(argc, argv);
    return app.InitInstance();
}
