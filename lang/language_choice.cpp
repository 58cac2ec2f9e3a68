/*
 * Maps language menu entries to language names and decides which language applies: the name saved
 * in the settings file, otherwise the one matching the messages locale, otherwise the default. A
 * choice is applied to a TLanguage by pointing its file at the language's file in the program
 * folder and translating. A switch also stores the name and writes the registry entries. A failed
 * settings write is raised only after both of these are done. The wizard's help file is then
 * picked from the chosen name.
 */
#include "lang/language_choice.h"

#include <cctype>
#include <exception>
#include <utility>

#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/profile_file.h"
#include "platform/text_codec.h"

namespace vpk {

namespace {

// The table order is the menu order that LanguageEntries hands out whole.
constexpr LanguageEntry kEntries[] = {
    {"MnuEnglish", "English"}, {"MnuFrench", "French"},   {"MnuDeutsch", "Deutsch"},
    {"mnuSpanish", "espanol"}, {"mnuItalian", "Italian"}, {"MnuCustom", "custom"},
};

constexpr std::string_view kGeneralSection = "general";
constexpr std::string_view kLanguageKey = "lang";

}  // namespace

std::span<const LanguageEntry> LanguageEntries() {
    return kEntries;
}

std::optional<LanguageEntry> LanguageOfMenuItem(std::string_view menuItem) {
    for (const LanguageEntry& entry : kEntries)
        if (SameText(entry.menuItem, menuItem)) return entry;
    return std::nullopt;
}

std::string LocaleLanguageName() {
    static constexpr std::pair<std::string_view, std::string_view> kLocales[] = {
        {"en", "English"}, {"fr", "French"}, {"de", "Deutsch"}, {"es", "espanol"}, {"it", "Italian"}};
    const std::string locale = MessagesLocale();
    // "de", "de_AT.UTF-8", "de@euro": the language code ends at the first non-letter.
    std::string code;
    for (char c : locale) {
        // The code stops at the first non-letter and is lower-cased: "de_AT.UTF-8" gives "de" and
        // so "Deutsch". "C" gives "c", and an empty locale gives "", and neither matches, so both
        // fall to the default.
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const auto& [prefix, name] : kLocales)
        if (code == prefix) return std::string(name);
    return std::string(kDefaultLanguage);
}

std::string SavedLanguageName(std::string_view settingsFile) {
    std::string name;
    try {
        // The empty default makes a missing key read as "", the same as no choice.
        name = profile::ReadString(settingsFile, kGeneralSection, kLanguageKey, "");
    } catch (const std::exception&) {
        // An unreadable settings file chose nothing either.
    }
    // An empty saved name falls back to the locale's language, not straight to the default.
    return name.empty() ? LocaleLanguageName() : name;
}

bool LanguageFileExists(std::string_view programFolder, std::string_view name) {
    return FileSystem::Instance().FileExists(LanguageFileName(programFolder, name));
}

void LoadSavedLanguage(TLanguage& language, std::string_view settingsFile, std::string_view programFolder) {
    language.SetFN(LanguageFileName(programFolder, SavedLanguageName(settingsFile)));
    language.Translate();
}

void SwitchLanguage(TLanguage& language, std::string_view name, std::string_view settingsFile,
                    std::string_view programFolder, RegistryStore& registry) {
    language.SetFN(LanguageFileName(programFolder, name));
    // The settings error is held so that Translate and WriteRegEntries still run after a refused
    // write.
    std::exception_ptr settingsError;
    try {
        profile::WriteString(settingsFile, kGeneralSection, kLanguageKey, name);
    } catch (...) {
        settingsError = std::current_exception();
    }
    language.Translate();
    language.WriteRegEntries(registry);
    // Rethrows the original exception, so the caller sees the settings file's own error.
    if (settingsError) std::rethrow_exception(settingsError);
}

std::string HelpFileAfterSwitch(std::string_view name, std::string_view programFolder,
                                std::string_view currentHelpFile) {
    if (SameText(name, "French")) return "vortipak.hlp";
    if (SameText(name, "Deutsch")) {
        // Only the German file is checked; the English help name is returned without checking that
        // it exists.
        const bool german = FileSystem::Instance().FileExists(FileInFolder(programFolder, "vortipak_d.hlp"));
        return german ? "vortipak_d.hlp" : "vortipak_e.hlp";
    }
    return std::string(currentHelpFile);
}

}  // namespace vpk
