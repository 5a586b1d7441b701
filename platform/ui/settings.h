#pragma once
// The settings store of both programs (what the registry key "Software\Ondrava" holds on Windows):
// one QSettings store, organisation "Ondrava", shared by OndravaPc and Stavlin, so that the values
// one program writes (OndravaVersion, OndravaDir) are what the other reads.

#include <QSettings>
#include <memory>

namespace ondrava {

inline constexpr char kOrganisation[] = "Ondrava";

std::unique_ptr<QSettings> OpenSettings();

} // namespace ondrava
