#pragma once
// Measured-section files: record files (files/record_file.h) whose records are grouped into
// sections. A record named "~M" opens a section; the records after it, in fixed groups, are its
// points. Loading is two steps, CPointFile::Load and then ParseRecords, which builds the sections
// from the records; Write turns the sections back into records and replaces the file. Between the
// two the sections are the data and the record list is empty.
//
// ".sd", measured cross sections (CSectionFile); kind as loaded, 15 meaning point elevations relative
// to the section's centre ground elevation:
//   section header  name "~M", byte 3-4 prefix letters, byte 6 '+' in the repeated zone of a broken
//                   chain; text the section name; X the station; Y the chainage; Z the centre ground
//                   elevation
//   point, first    name; text the chainage difference "%5.3f"; X, Y, Z (ground elevation)
//   point, second   second name; X the second X; Y the offset; Z the design elevation
//
// ".td", surveyed tunnel sections (CTunnelSectionFile), written with kind 12:
//   section header  name "~M", bytes 3-4 prefix letters, byte 6 '+' when the chainage text's second
//                   column is '+' (else the text's first character), byte 8 the layer; text the
//                   section name; X the station; Y the chainage; Z the arch height (read back as the
//                   section's integer, its integer part clamped to the int range, NaN 0)
//   section data    name the start template, text the end template ("未定义" when empty on reading);
//                   X the crown height; Y the design-line offset; Z the arch height
//   "~ITEM"         one per design item: X dx, Y dy, Z radius
//   point, first    name; text the chainage difference "%5.3f"; X, Y, Z
//   point, second   second name; X the section height; Y the section offset; Z the offset
//   point, third    name the further value "%9.7f"; text the nearest segment "%d"; X, Y, Z the
//                   vertical, horizontal and radial break
//
// The station (X) is read from the chainage text on writing: kilometres × 1000 plus the metres
// after the last '+', negative when the text's second column holds '-'; a text without digits has no
// station (1e9). On reading, a station that is not finite or of magnitude 1e9 or more gives an empty
// chainage text. Names and texts longer than 12 bytes are cut on a whole GBK character; numbers are
// written and read independently of the locale, as atof reads them.
//
// Write stores the whole file as one transaction: 1, or 0 when the path is empty or a write or the
// commit fails; the old file is then untouched and the sections are kept.

#include "files/record_file.h"
#include "model/measured_section.h"

#include <vector>

class CSectionFile : public CPointFile {
public:
    CSectionFile();
    ~CSectionFile() override;

    // Builds sections from the records held and adds them to the sections already held (callers
    // clear first). Clears the modified flags. Returns the number of sections held, or -1 when memory
    // runs out (the sections built so far stay).
    int ParseRecords();
    // Inserts the section before the first one with a larger chainage (equal chainages keep their
    // order). Returns its position, or -1 when memory runs out.
    int AddSection(MEASURED_SECTION section);
    // Writes the sections to `path` (null: the file's own path), replacing the records held. The
    // kind stays as it is; with kind 15 the point elevations are written relative to the centre
    // ground elevation of their section's header.
    int Write(const char* path);
    // Replaces the records held by the sections' records as Write lays them out for the file's kind,
    // so that a file loaded after them joins the sections held (the sections stay). Returns the
    // number of records, or -5 when memory runs out (no record held then).
    int LayOutRecords();
    void ClearSections();

    int GetSectionCount() const { return static_cast<int>(sections_.size()); }
    // Null for an index outside the list.
    MEASURED_SECTION* GetSection(int index);
    std::vector<MEASURED_SECTION>& Sections() { return sections_; }
    const std::vector<MEASURED_SECTION>& Sections() const { return sections_; }

private:
    // The records of the sections as the file lays them out; 1, or 0 when memory runs out.
    int BuildRecords(std::vector<COORDINATE>* records) const;

    std::vector<MEASURED_SECTION> sections_;
};

class CTunnelSectionFile : public CPointFile {
public:
    CTunnelSectionFile();
    ~CTunnelSectionFile() override;

    // As CSectionFile::ParseRecords, with the tunnel record groups. A section without its data record
    // is dropped; an incomplete point triple is dropped.
    int ParseRecords();
    // As CSectionFile::AddSection.
    int AddSection(TUNNEL_MEASURED_SECTION section);
    // Writes the sections to the file's own path with kind 12.
    int Write();
    // As CSectionFile::LayOutRecords.
    int LayOutRecords();
    void ClearSections();

    // The over- and under-break of one section (model/tunnel_break.h); closeBreak also counts the
    // segment from the last point back to the first in the break areas. Nothing happens for a null
    // section or one without design items.
    static void ComputeOverUnderBreak(TUNNEL_MEASURED_SECTION* section, bool closeBreak);

    int GetSectionCount() const { return static_cast<int>(sections_.size()); }
    TUNNEL_MEASURED_SECTION* GetSection(int index);
    std::vector<TUNNEL_MEASURED_SECTION>& Sections() { return sections_; }
    const std::vector<TUNNEL_MEASURED_SECTION>& Sections() const { return sections_; }

private:
    int BuildRecords(std::vector<COORDINATE>* records) const;

    std::vector<TUNNEL_MEASURED_SECTION> sections_;
};
