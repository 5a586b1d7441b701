#pragma once
// A coordinate record for tests: its name and text given as UTF-8 and stored as GBK, as the program
// stores what a user types.

#include "model/records.h"
#include "platform/text_codec.h"

namespace ondrava::test {

inline COORDINATE Record(const char* name, const char* text = "", double x = 0, double y = 0, double z = 0) {
    COORDINATE record{};
    CopyName(record.Name, sizeof record.Name, Utf8ToGbk(name));
    CopyName(record.Text, sizeof record.Text, Utf8ToGbk(text));
    record.X = x;
    record.Y = y;
    record.Z = z;
    return record;
}

} // namespace ondrava::test
