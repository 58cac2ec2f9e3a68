/*
 * Holds the engine's message table, which pairs each numeric id with a severity and a text, and
 * maps library result codes to severities. The table is kept sorted by id, a static_assert checks
 * this at compile time, and Find looks up a row by binary search. ZipMessageText, HasZipMessage
 * and MessageSeverity all go through Find. For an id with no row they give a fallback text naming
 * the id, false, or Fatal. Texts with printf-style placeholders are returned unfilled.
 * LibraryCodeSeverity does not use the table; it looks only at the low byte of a library code.
 */
#include "engine/zip_messages.h"

#include <algorithm>
#include <array>

#include "engine/zipshared/library_interface.h"

namespace vpk::zipmsg {

namespace {

// One table row. The id is the key Find searches on, and the severity is what MessageSeverity
// returns for that id.
struct MessageRow {
    int id;
    Severity severity;
    // Points to a string literal with static storage, so a row can sit in a constexpr array and
    // its text stays valid for the whole program.
    const char* text;
};

// Sorted by number so a lookup is a binary search.
constexpr std::array kMessages = {
    MessageRow{10101, Severity::Fatal, "Fatal Error in VpkZip.DLL: abort exception"},
    MessageRow{10102, Severity::Fatal, "Error - no zip file specified!"},
    MessageRow{10103, Severity::Fatal, "Requested memory not available"},
    MessageRow{10150, Severity::EntryFailed, "Erreur - pas de mot de passe donn\xC3\xA9"},
    MessageRow{10151, Severity::EntryFailed, "Erreur - pas de mot de passe donn\xC3\xA9"},
    MessageRow{10201, Severity::Fatal, "Seek error reading Zip archive!"},
    MessageRow{10202, Severity::Fatal, "Unknown error in List() function\n"},
    MessageRow{10203, Severity::Warning, "Warning - Error in zip structure!"},
    MessageRow{10204, Severity::Warning, "Warning - Garbage at the end of the zipfile!"},
    MessageRow{10301, Severity::Fatal, "Error - no files to zip!"},
    MessageRow{10302, Severity::Fatal, "Unattended action not possible without a password"},
    MessageRow{10304, Severity::Fatal, "Error %.1d occurred during Auto SFX creation."},
    MessageRow{10401, Severity::Fatal, "Error - no files selected for deletion"},
    MessageRow{10501, Severity::Fatal, "Fatal Error in VpkUnz.DLL: abort exception"},
    MessageRow{10502, Severity::Warning, "Warning - Unattended Extract: possible not all files extracted"},
    MessageRow{10601, Severity::Information, "VPKZIP Loaded"},
    MessageRow{10602, Severity::Fatal, "ZipExec function not found in VPKZIP.DLL!"},
    MessageRow{10603, Severity::Fatal, "GetZipVersion function not found in VPKZIP.DLL!"},
    MessageRow{10604, Severity::Fatal, "VPKZIP.DLL not found!"},
    MessageRow{10701, Severity::Information, "VPKUNZ Loaded!"},
    MessageRow{10702, Severity::Fatal, "UnzExec function not found in VPKUNZ.DLL!"},
    MessageRow{10703, Severity::Fatal, "GetUnzVersion function not found in VPKUNZ.DLL!"},
    MessageRow{10704, Severity::Fatal, "VPKUNZ.DLL not found!"},
    MessageRow{10801, Severity::Fatal,
               "Error - On or more of the 4 property strings mentioned below exceeds 255 characters!"},
    MessageRow{10802, Severity::Fatal, "Error - VPKSFX.BIN not found!"},
    MessageRow{10803, Severity::Fatal, "Error: input file is not a zip file"},
    MessageRow{10901, Severity::Fatal, "Error - no .EXE file specified"},
    MessageRow{10902, Severity::Fatal, "Error: input file is not an .EXE file"},
    MessageRow{10903, Severity::Fatal, "Error determining the type of SFX archive"},
    MessageRow{11001, Severity::Fatal, "Input file does not exist"},
    MessageRow{11002, Severity::Fatal, "Zip file could not be opened"},
    MessageRow{11003, Severity::Fatal, "Not a valid drive: %s"},
    MessageRow{11004, Severity::Fatal, "Drive %s is NOT defined"},
    MessageRow{11007, Severity::Fatal, "User canceled operation"},
    MessageRow{11008, Severity::Fatal, "Seek error in input file"},
    MessageRow{11009, Severity::Fatal, "Creation of output file failed"},
    MessageRow{11010, Severity::Fatal, "Write error in output file"},
    MessageRow{11011, Severity::Fatal, "Error while reading the End Of Central Directory"},
    MessageRow{11012, Severity::Fatal, "Error while reading a local header"},
    MessageRow{11013, Severity::Fatal, "Error while reading a central header"},
    MessageRow{11014, Severity::Fatal, "A local header signature is wrong"},
    MessageRow{11015, Severity::Fatal, "A central header signature is wrong"},
    MessageRow{11016, Severity::Fatal, "Error while reading a local file name"},
    MessageRow{11017, Severity::Fatal, "Error while reading a central file name"},
    MessageRow{11018, Severity::Fatal, "Error while reading a local extra field"},
    MessageRow{11019, Severity::Fatal, "Error while reading a central extra field"},
    MessageRow{11020, Severity::Fatal, "Error while reading/writing a data descriptor area"},
    MessageRow{11021, Severity::Fatal, "Error while reading zipped data"},
    MessageRow{11022, Severity::Fatal, "Error while reading a file comment"},
    MessageRow{11023, Severity::Fatal, "Error while reading the archive comment"},
    MessageRow{11024, Severity::Fatal,
               "UnKnown error in function ReadSpan(), WriteSpan(), Rename() or CopyZippedFiles()\n"},
    MessageRow{11025, Severity::Fatal, "Unattended disk spanning not implemented"},
    MessageRow{11026, Severity::Fatal, "A local header not found in internal structure"},
    MessageRow{11027, Severity::Fatal, "Temporary file could not be created"},
    MessageRow{11028, Severity::Fatal, "Error while writing a local header"},
    MessageRow{11029, Severity::Fatal, "Error while writing a central header"},
    MessageRow{11030, Severity::Fatal, "Error while writing the End Of Central Directory"},
    MessageRow{11031, Severity::Fatal, "Error while reading a Extended Local signature"},
    MessageRow{11036, Severity::Fatal, "This archive is not a valid Zip archive"},
    MessageRow{11037, Severity::Fatal,
               "This is the first disk in a backup set,\nplease insert the last disk of this set"},
    MessageRow{11038, Severity::Fatal,
               "This is the %dth disk in a backup set,\nplease insert the last disk of this set"},
    MessageRow{11045, Severity::Fatal,
               "This is the first file in a backup set,\nplease choose the last file of this set"},
    MessageRow{11047, Severity::Fatal, "The central directory lies outside the archive"},
    MessageRow{11048, Severity::Fatal, "The extraction folder does not exist or is not a folder: "},
    MessageRow{11049, Severity::Warning,
               "Warning - entries of this archive share their data: it will not be extracted or tested"},
    MessageRow{11050, Severity::Fatal, "The comment is longer than an archive can hold (65535 bytes)"},
};

// Breaks the build if a row is added out of order. lower_bound relies on this order; an unsorted
// table would make Find miss ids that are present.
static_assert(std::is_sorted(kMessages.begin(), kMessages.end(),
                             [](const MessageRow& a, const MessageRow& b) { return a.id < b.id; }));

// lower_bound gives the first row whose id is not below the wanted one, and the row is returned
// only if it matches exactly. Find(10305) lands on row 10401, the ids differ, and the result is
// nullptr; an id above 11050 reaches end() and also gives nullptr.
const MessageRow* Find(int id) {
    auto it = std::lower_bound(kMessages.begin(), kMessages.end(), id,
                               [](const MessageRow& row, int wanted) { return row.id < wanted; });
    return it != kMessages.end() && it->id == id ? &*it : nullptr;
}

}  // namespace

// The text is copied into a new std::string. An id with no row never throws; it yields the
// fallback message, so Find(42) failing returns text ending in "42".
std::string ZipMessageText(int id) {
    if (const MessageRow* row = Find(id)) return row->text;
    return "The message table is probably not linked to the executable\nMissing String ID is: " +
           std::to_string(id);
}

// Lets a caller learn whether an id has a row before using ZipMessageText, whose fallback text
// cannot be told apart by its return type.
bool HasZipMessage(int id) {
    return Find(id) != nullptr;
}

// An id with no row counts as Fatal, the most severe outcome, rather than being ignored.
Severity MessageSeverity(int id) {
    const MessageRow* row = Find(id);
    return row ? row->severity : Severity::Fatal;
}

// Only the low byte is tested, so 256 + kLibErrCrc maps like kLibErrCrc to EntryFailed, and 256 +
// kLibOk gives Information.
Severity LibraryCodeSeverity(int code) {
    switch (code & 255) {
        case kLibOk:
            return Severity::Information;
        case kLibErrWarning:
            return Severity::Warning;
        case kLibErrFileRead:
        case kLibErrCrc:
        case kLibErrPassword:
        case kLibErrUnsafeName:
        case kLibErrMethod:
        case kLibErrNotFound:
            return Severity::EntryFailed;
        case kLibErrNothingToDo:  // the call did nothing it was asked to

        // kLibErrNothingToDo and every code not listed above end here as Fatal.
        // LibraryMessageSeverity in the engine downgrades nothing-to-do to a warning only during
        // an update add.
        default:
            return Severity::Fatal;
    }
}

}  // namespace vpk::zipmsg
