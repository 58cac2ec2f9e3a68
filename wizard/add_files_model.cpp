/*
 * Holds the wizard's include and exclude lists as editable rows. Include entries keep the text
 * shown to the user and a stored form that encodes their flags through WithEntryFlags. Exclude
 * entries are plain strings. Additions skip duplicates by SameEntry: the file name must match
 * exactly, while the folder parts are compared with SameText. Once Sort has run, Insert keeps new
 * entries in order until Load resets sorted_. The hint functions build the texts shown for the
 * list's actions and rows.
 */
#include "wizard/add_files_model.h"

#include <algorithm>

#include "platform/text_codec.h"

namespace vpk::wizard {

namespace {

// Splits after the last backslash, so "C:\a\b.txt" gives {"C:\a\", "b.txt"} and "b.txt" gives {"",
// "b.txt"}.
std::pair<std::string_view, std::string_view> SplitName(std::string_view entry) {
    const std::size_t cut = entry.find_last_of('\\');
    if (cut == std::string_view::npos) return {{}, entry};
    return {entry.substr(0, cut + 1), entry.substr(cut + 1)};
}

bool Holds(const std::vector<std::string>& list, std::string_view entry) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& e) { return AddFilesModel::SameEntry(e, entry); });
}

bool NameLess(const IncludeEntry& a, const IncludeEntry& b) {
    // Comparing the uppercased shown texts makes the order ignore case as UpperCase defines it.
    return UpperCase(a.shown) < UpperCase(b.shown);
}

// Rows removed from the end so the earlier rows keep their places.
void Descending(std::vector<int>& rows) {
    std::sort(rows.begin(), rows.end(), std::greater<>());
    // Duplicates are dropped so that the same row is not erased twice, which would remove its
    // neighbour.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
}

}  // namespace

bool AddFilesModel::SameEntry(std::string_view a, std::string_view b) {
    const auto [folderA, nameA] = SplitName(a);
    const auto [folderB, nameB] = SplitName(b);
    return nameA == nameB && SameText(folderA, folderB);
}

void AddFilesModel::Load(const std::vector<std::string>& includes, const std::vector<std::string>& excludes,
                         EntryFlags initial) {
    includes_.clear();
    // Each resolved path becomes the shown text, with its resolved flags encoded into the stored
    // form.
    for (const ResolvedEntry& e : ResolveEntryFlags(includes, initial))
        includes_.push_back({e.path, WithEntryFlags(e.path, e.flags)});
    excludes_ = excludes;
    sorted_ = false;
}

std::vector<std::string> AddFilesModel::Includes() const {
    std::vector<std::string> out;
    for (const IncludeEntry& e : includes_) out.push_back(e.stored);
    return out;
}

int AddFilesModel::Insert(IncludeEntry entry) {
    auto at =
        sorted_ ? std::upper_bound(includes_.begin(), includes_.end(), entry, NameLess) : includes_.end();
    return static_cast<int>(includes_.insert(at, std::move(entry)) - includes_.begin());
}

int AddFilesModel::Add(std::string_view folder, const std::vector<std::string>& files, std::string_view mask,
                       EntryFlags boxes) {
    std::vector<std::string> names = files;
    // With no files chosen the mask itself becomes the entry, so folder "C:\d\" with mask "*.txt"
    // adds "C:\d\*.txt".
    if (names.empty()) names.emplace_back(mask);
    for (const std::string& name : names) {
        const std::string shown = std::string(folder) + name;
        const bool listed = std::any_of(includes_.begin(), includes_.end(),
                                        [&](const IncludeEntry& e) { return SameEntry(e.shown, shown); });
        if (!listed) Insert({shown, WithEntryFlags(shown, boxes)});
    }
    // Returns the last row, not the inserted one, because a sorted insert can land anywhere; this
    // is -1 for an empty list.
    return static_cast<int>(includes_.size()) - 1;
}

int AddFilesModel::Exclude(std::string_view folder, const std::vector<std::string>& files,
                           std::string_view mask) {
    std::vector<std::string> names = files;
    if (names.empty()) names.emplace_back(mask);
    for (const std::string& name : names) {
        const std::string entry = std::string(folder) + name;
        if (!Holds(excludes_, entry)) excludes_.push_back(entry);
    }
    // Exclusions are always appended, so the returned row is the newest addition unless it was a
    // duplicate.
    return static_cast<int>(excludes_.size()) - 1;
}

void AddFilesModel::Remove(std::vector<int> includeRows, std::vector<int> excludeRows) {
    Descending(includeRows);
    Descending(excludeRows);
    // Erasing from the highest row down keeps lower indices valid: rows {1,3,1} become {3,1}.
    // Out-of-range rows are ignored.
    for (int row : includeRows)
        if (row >= 0 && row < static_cast<int>(includes_.size())) includes_.erase(includes_.begin() + row);
    for (int row : excludeRows)
        if (row >= 0 && row < static_cast<int>(excludes_.size())) excludes_.erase(excludes_.begin() + row);
}

void AddFilesModel::Sort() {
    // Stable, so entries whose names are equal when uppercased keep their current relative order.
    std::stable_sort(includes_.begin(), includes_.end(), NameLess);
    sorted_ = true;
}

void AddFilesModel::SetFlags(const std::vector<int>& includeRows, EntryFlags boxes) {
    for (int row : includeRows)
        if (row >= 0 && row < static_cast<int>(includes_.size()))
            includes_[row].stored = WithEntryFlags(includes_[row].shown, boxes);
}

EntryFlags AddFilesModel::FlagsOf(int includeRow) const {
    const std::string& stored = includes_.at(includeRow).stored;
    // at() throws for a bad row; a stored form without its own flags yields default EntryFlags.
    return EntryOwnFlags(stored, {}).value_or(EntryFlags{});
}

std::string AddHintForFolder(std::string_view folder, std::string_view mask) {
    return "Ajouter : " + std::string(folder) + std::string(mask);
}
std::string SaveHintForMask(std::string_view folder, std::string_view mask) {
    return "Sauvegarder : " + std::string(folder) + std::string(mask);
}
std::string ExcludeHintForMask(std::string_view folder, std::string_view mask) {
    return "Exclure : " + std::string(folder) + std::string(mask);
}
std::string SaveHintForFiles() {
    return "Sauvegarder les fichiers sélectionnés.";
}
std::string ExcludeHintForFiles() {
    return "NE PAS sauvegarder les fichiers sélectionnés.";
}

std::string IncludeEntryHint(std::string_view shown, EntryFlags flags) {
    std::string hint(shown);
    if (flags.storePaths) hint += "\nAVEC stockage des chemins";
    if (flags.subDirs) hint += "\nAVEC stockage des sous répertoires";
    return hint;
}

std::string ExcludeEntryHint(std::string_view entry) {
    std::string hint(entry);
    // Only an entry containing '*' gets the note about subfolders.
    if (entry.find('*') != std::string_view::npos)
        hint +=
            "\n( L'exclusion de ces fichiers est valable pour\nle répertoire désigné ET ses sous "
            "répertoires. )";
    return hint;
}

std::string RemoveHint(std::string_view entry) {
    return "Retirer de la liste = " + std::string(entry);
}

}  // namespace vpk::wizard
