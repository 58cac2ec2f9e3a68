#pragma once
// Rules of the wizard's page controls that go beyond holding a query value: previews, the archive
// name proposed from the folder, the date-order captions, the exclusion patterns, the message-box type
// of a self-extractor, the icon index and the run file.
#include <string>
#include <string_view>
#include <vector>

#include "model/query_record.h"

namespace vpk::wizard {

// LbFileRep2Sav / FileLabelRep: folder + '\' + mask; missingText when the folder does not exist.
std::string FolderPreview(std::string_view folder, std::string_view mask, std::string_view missingText);
// LbZipExt.
std::string ArchiveExtension(bool sfx);
// LbDateZip: today's prefix, day first when dayFirst; empty when the prefix is off.
std::string DatePreview(bool datePrefix, bool dayFirst);
// LbFileDest / FileLabelDest: destination + '\' + prefix + name + extension; noNameText for no name.
std::string DestinationPreview(const QueryRecord& query, bool dayFirst, std::string_view noNameText);
// The archive name proposed for a folder box's text ("C:\" gives "DISK_C", "C:\Work\" gives "Work").
std::string ArchiveNameFromFolder(std::string_view folder);
// Captions of the date-order entries: open + "DD"+"MM" + close, and open + "MM"+"DD" + close.
std::string DayMonthCaption(std::string_view open, std::string_view close);
std::string MonthDayCaption(std::string_view open, std::string_view close);

// Page "paExclu": whether a key press reaches the pattern box.
bool PatternKeyAccepted(char32_t key);
// A pattern may be added when it is not blank and holds no '|' (the separator of the stored value).
bool PatternAcceptable(std::string_view pattern);
// ">>>": appends the pattern unless the list holds it already; false when it was refused or present.
bool AddPattern(std::vector<std::string>& patterns, std::string_view pattern);

// The self-extractor's message-box type: 1 OK alone, 2 OK/Cancel (CbOkEsc), 3 Yes/No (CbYesNo).
// The two boxes always mirror the type; unticking the ticked box gives type 1.
struct MessageBoxChoice {
    bool okEsc = false;
    bool yesNo = false;
};
MessageBoxChoice MessageBoxBoxes(int type);
int MessageBoxTypeAfterClick(int type, bool clickedOkEsc, bool ticked);

// The icon index applies to icon libraries only: a ".ico" file holds one icon.
bool IconIndexEnabled(std::string_view iconFile);

// The picture to show for icon `index` of an icon file (Image2), as a virtual path. The icon set is the
// folder "icones" of the program folder, one "<N>.png" per index and "generic.png" for an index without
// its own; the stored name "icones.dll" of the program folder (or any file that does not exist) means the
// icon set. A name without ":\" is taken from the program folder. A single-picture file (".ico", ".png")
// is itself, whatever the index. Empty when nothing can be shown.
std::string IconPicture(std::string_view iconFile, int index, std::string_view programFolder);

// paRunFile: the run file as stored, relative to the query folder; empty when the chosen file lies
// outside it (the self-extractor opens it from its extraction folder).
std::string RunFileRelative(std::string_view dataFolder, std::string_view chosenFile);

// A query-file name typed in EdVpkName: a plain file name, not blank, without any of \ / : * ? " < > |.
bool PlainFileName(std::string_view name);

}  // namespace vpk::wizard
