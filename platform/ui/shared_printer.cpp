/*
 * Both functions work on one function-local static pointer; a reference obtained from
 * SharedPrinter dangles once ReleaseSharedPrinter has run, so fetch it anew.
 */
#include "platform/ui/shared_printer.h"

#include <QPrinter>

#include <memory>

namespace ondrava {
namespace {

std::unique_ptr<QPrinter>& Holder() {
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

} // namespace

QPrinter& SharedPrinter() {
    std::unique_ptr<QPrinter>& printer = Holder();
    if (!printer) printer = std::make_unique<QPrinter>();
    return *printer;
}

void ReleaseSharedPrinter() {
    Holder().reset();
}

} // namespace ondrava
