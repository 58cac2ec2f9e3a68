/*
 * Tests how a language is picked and applied. With no choice in the settings file, the locale
 * variables (LC_ALL, then LC_MESSAGES, then LANG) decide, and French is the fallback. The fixture
 * gives a fake component tree whose one caption shows which .lgn file was loaded, plus a registry
 * kept in a temporary file. Switching writes the choice, translates the tree, and sets the file
 * type's friendly name in the registry. The remaining tests cover the menu entries, whether each
 * language file exists, and the help file chosen after a switch.
 */
#include "lang/language_choice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "fake_component.h"
#include "platform/platform_error.h"
#include "platform/profile_file.h"
#include "support/test_support.h"

namespace vpk {
namespace {

using test::FakeComponent;

class LanguageChoiceTest : public ::testing::Test {
  protected:
    // The only property translated is the MQuery caption, which starts out as "design" so a loaded
    // file visibly replaces it.
    LanguageChoiceTest() : registry_(dir_ / "registry.ini"), application_("Application") {
        application_.Add("Form1").Add("MQuery").WithString("Caption", "design");
        language_.SetApplication(&application_);
        language_.Properties() = {"Form1.MQuery.caption"};
    }

    // The caption is written both as the translation and as the registry's FriendlyTypeName, so
    // each check can tell which file was applied.
    void WriteLanguage(const std::string& file, const std::string& caption) {
        test::WriteHostFile(dir_ / file, "[Translations]\nForm1.MQuery.caption=" + caption +
                                             "\n[reg]\nkey=vpkfile\nFriendlyTypeName=" + caption + "\n");
    }
    std::string Caption() { return application_.Child("Form1").Child("MQuery").String("caption"); }

    // `dir_` is declared first, so it exists before `settings_` and `registry_` build their paths
    // from it.
    test::TempDir dir_;
    const std::string settings_ = dir_ / "vortipak.ini";
    RegistryStore registry_;
    FakeComponent application_;
    TLanguage language_;
};

// Sets the three locale variables for one scope (nullptr: unset) and puts the old values back.
class LocaleScope {
  public:
    // Each variable's previous value, or its absence, is saved before it is changed, so the
    // destructor can put back exactly what was there.
    LocaleScope(const char* all, const char* messages, const char* lang) {
        for (const auto& [name, value] :
             {std::pair{"LC_ALL", all}, {"LC_MESSAGES", messages}, {"LANG", lang}}) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            if (value) {
                ::setenv(name, value, 1);
            } else {
                ::unsetenv(name);
            }
        }
    }
    ~LocaleScope() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(LanguageChoiceTest, WithNoLanguageChosenTheLocaleDecidesAndAChosenOneAlwaysWins) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        const char* chosen;  // "lang" in the settings file; nullptr: absent
        const char* expected;
    };
    // LC_ALL outranks LC_MESSAGES, which outranks LANG; empty values are skipped. Only the
    // language prefix counts ("de_DE" gives Deutsch). An unshipped language (pt), C, or no locale
    // at all falls back to French, and "custom" is never taken from a locale. A saved choice
    // overrides the locale in every case.
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", nullptr, "Deutsch"},
        {nullptr, "es_ES.UTF-8", "de_DE.UTF-8", nullptr, "espanol"},
        {"it_IT@euro", "es_ES.UTF-8", "de_DE.UTF-8", nullptr, "Italian"},
        {nullptr, nullptr, "en_GB.UTF-8", nullptr, "English"},
        {nullptr, nullptr, "fr_CA.UTF-8", nullptr, "French"},
        {nullptr, nullptr, "pt_BR.UTF-8", nullptr, "French"},  // not shipped
        {nullptr, nullptr, "C.UTF-8", nullptr, "French"},
        {nullptr, nullptr, nullptr, nullptr, "French"},
        {"", "", "de", nullptr, "Deutsch"},               // empty variables do not count
        {nullptr, nullptr, "custom", nullptr, "French"},  // the custom file is never a locale's
        {nullptr, nullptr, "de_DE.UTF-8", "English", "English"},
        {nullptr, nullptr, "de_DE.UTF-8", "custom", "custom"},
    };
    for (const auto& c : cases) {
        LocaleScope locale(c.all, c.messages, c.lang);
        // Removing the settings file keeps the previous case's choice from deciding this one.
        std::filesystem::remove(settings_);
        if (c.chosen) profile::WriteString(settings_, "general", "lang", c.chosen);
        EXPECT_EQ(SavedLanguageName(settings_), c.expected)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

TEST_F(LanguageChoiceTest, StartUpLoadsTheSavedLanguageAndDefaultsToFrench) {
    LocaleScope locale(nullptr, nullptr, "C.UTF-8");
    WriteLanguage("french.lgn", "Requêtes");
    WriteLanguage("english.lgn", "Queries");
    EXPECT_EQ(SavedLanguageName(settings_), "French");
    LoadSavedLanguage(language_, settings_, dir_.Path());
    EXPECT_EQ(language_.FN(), dir_ / "french.lgn");
    EXPECT_EQ(Caption(), "Requêtes");

    // The section and key are written in other case than "general"/"lang", and the saved choice is
    // still found.
    profile::WriteString(settings_, "General", "LANG", "English");
    LoadSavedLanguage(language_, settings_, dir_.Path());
    EXPECT_EQ(language_.FN(), dir_ / "english.lgn");
    EXPECT_EQ(Caption(), "Queries");
}

TEST_F(LanguageChoiceTest, ChoosingItalianKeepsTheChoiceTranslatesAndWritesTheRegistry) {
    WriteLanguage("italian.lgn", "Interrogazioni");
    // "MNUITALIAN" finds the entry listed as "mnuItalian", so menu names match regardless of case.
    const auto entry = LanguageOfMenuItem("MNUITALIAN");
    ASSERT_TRUE(entry);
    SwitchLanguage(language_, entry->name, settings_, dir_.Path(), registry_);

    EXPECT_EQ(profile::ReadString(settings_, "general", "lang"), "Italian");
    EXPECT_TRUE(language_.FN().ends_with("/italian.lgn")) << language_.FN();
    EXPECT_EQ(Caption(), "Interrogazioni");
    EXPECT_EQ(registry_.ReadString(Hive::ClassesRoot, "vpkfile", "FriendlyTypeName"), "Interrogazioni");
    EXPECT_EQ(SavedLanguageName(settings_), "Italian");
}

TEST_F(LanguageChoiceTest, MenuEntryIsEnabledOnlyWhenItsFileExists) {
    WriteLanguage("italian.lgn", "Interrogazioni");
    // Only italian.lgn was written, so every other entry must report its file missing.
    for (const LanguageEntry& entry : LanguageEntries()) {
        EXPECT_EQ(LanguageFileExists(dir_.Path(), entry.name), entry.name == "Italian") << entry.name;
    }
}

TEST_F(LanguageChoiceTest, MenuEntriesNameTheSixLanguages) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"MnuEnglish", "english.lgn"}, {"MnuFrench", "french.lgn"},   {"MnuDeutsch", "deutsch.lgn"},
        {"mnuSpanish", "espanol.lgn"}, {"mnuItalian", "italian.lgn"}, {"MnuCustom", "custom.lgn"},
    };
    ASSERT_EQ(LanguageEntries().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(LanguageEntries()[i].menuItem, expected[i].first);
        // The folder is prefixed to the file name exactly as given, trailing backslash included.
        EXPECT_EQ(LanguageFileName("C:\\VPK\\", LanguageEntries()[i].name), "C:\\VPK\\" + expected[i].second);
    }
    EXPECT_FALSE(LanguageOfMenuItem("MnuKlingon"));
}

// The settings file's parent is a plain file, so saving the choice fails. The caption and registry
// checks show that the translation and registry write are done before the settings write throws.
TEST_F(LanguageChoiceTest, RefusedSettingsWriteStillSwitchesThenReportsTheFailure) {
    WriteLanguage("english.lgn", "Queries");
    test::WriteHostFile(dir_ / "plain-file", "x");
    const std::string unwritable = dir_ / "plain-file/vortipak.ini";  // its folder is a file
    EXPECT_THROW(SwitchLanguage(language_, "English", unwritable, dir_.Path(), registry_), PlatformError);
    EXPECT_EQ(Caption(), "Queries");
    EXPECT_EQ(registry_.ReadString(Hive::ClassesRoot, "vpkfile", "FriendlyTypeName"), "Queries");
}

TEST_F(LanguageChoiceTest, WizardHelpFileFollowsTheLanguage) {
    struct Case {
        std::string name;
        bool germanHelpPresent;
        std::string expected;
    };
    // Only French and Deutsch change the help file. Deutsch falls back to vortipak_e.hlp when
    // vortipak_d.hlp is missing from the folder; every other language keeps the current file.
    const Case cases[] = {
        {"French", false, "vortipak.hlp"},    {"Deutsch", true, "vortipak_d.hlp"},
        {"Deutsch", false, "vortipak_e.hlp"}, {"English", true, "current.hlp"},
        {"Italian", false, "current.hlp"},    {"custom", false, "current.hlp"},
    };
    for (const Case& c : cases) {
        test::TempDir folder;
        if (c.germanHelpPresent) test::WriteHostFile(folder / "vortipak_d.hlp", "help");
        EXPECT_EQ(HelpFileAfterSwitch(c.name, folder.Path(), "current.hlp"), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace vpk
