#pragma once
// The end station of a line element as the element page shows it in column 2, and reads it back.

#include <QString>

class CRoute;

namespace ondrava {

// With withPrefix, the station text with the route prefix; otherwise the displayed station as
// "%8.4f", with '+' before the number when it lies in the repeated zone of an overlapping broken
// chain. The '+' is what makes the text read back at the same continuous chainage: without it the
// station would be taken on the first pass, and an edit elsewhere in the row would change the
// element's length.
QString ElementEndStation(const CRoute& route, double endChainage, bool withPrefix);

} // namespace ondrava
