#pragma once
// What the archive viewer does to its archive, without widgets: add, extract, delete, test, the add
// password and the answer to a wrong password. It drives the viewer's own TZipEngine and asks and
// reports through Dialogs, so every rule runs in tests with scripted answers.
//
// Safety rules the window relies on:
//  - Delete, extract and test act on exactly the entries given (indices into Entries()), never on names
//    matched as patterns.
//  - An extraction goes only into an absolute folder that exists once the user agreed to create it.
//  - Extract and test leave the password empty, so a wrong or missing password reaches the
//    password-error handler; the add password is kept apart and set again before each add.
//  - While an operation runs, Running() is true and a second request is refused; the window disables
//    every command but Escape meanwhile.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/zip_engine.h"
#include "lang/language.h"

namespace vpk::viewer {

// The add dialog's choices that outlive it ("explo" "level", "sub", "path", "psw").
struct AddChoices {
    int level = 1;  // 1..9
    bool subFolders = true;
    bool folderNames = true;
    bool password = false;
};

// The extract dialog's choices.
struct ExtractChoices {
    std::string folder;  // virtual, absolute
    bool allFiles = false;
    bool overwrite = false;
    bool folderNames = false;
    bool reportCount = true;  // "msgextr"
    bool openFolder = false;  // "exploextr"
};

class ViewerSession {
  public:
    // The engine belongs to the window (or the test) and outlives the session.
    ViewerSession(TZipEngine& engine, const TLanguage& language);

    // The viewer's engine settings: messages in boxes, OEM code page, final deletion, no exclusions.
    static void ConfigureEngine(TZipEngine& engine);

    bool confirmAdd = true;     // "askadd"
    bool confirmDelete = true;  // "askdel"
    // The archive password dialog: true with the password typed; the default asks through Dialogs for a
    // password typed twice.
    std::function<bool(std::string& password)> passwordDialog;
    // Told when an operation starts (true) and ends (false): the window shows its progress panel and
    // disables its commands.
    std::function<void(bool running)> onRunning;
    // Opens a folder on the desktop (after an extraction that asks for it).
    std::function<void(const std::string& folder)> openFolder;

    bool Running() const { return running_; }

    // Each returns false when it stopped before calling the engine (refused, declined, nothing to do).
    bool ZipAdd(const std::string& spec, const AddChoices& choices);
    // Asks whether to protect the archive; with a password typed, the next adds encrypt with it.
    void AskPassword();
    bool Extract(const ExtractChoices& choices, const std::vector<int>& selectedEntries);
    bool Delete(const std::vector<int>& selectedEntries);
    bool Test();
    // The engine's OnPasswordError: the password dialog; a cancel leaves newPassword empty.
    void PasswordError(std::string& newPassword);
    // Escape: stops the running call at the library's next callback.
    void Cancel();

    // The folder an extraction will use: asked for and created when missing. False (after telling the
    // user) when it is not absolute, declined, or cannot be created.
    bool PrepareFolder(const std::string& folder);

    const std::string& AddPassword() const { return addPassword_; }

  private:
    std::string Msg(std::string_view key) const { return language_.MessageText(key); }
    std::string Btn(std::string_view key) const { return language_.ButtonText(key); }
    void Error(const std::string& text) const;
    void Info(const std::string& text) const;
    bool Confirm(const std::vector<std::string>& lines) const;
    bool ArchiveExists() const;
    // True (after telling the user) when the archive file is read-only.
    bool ReadOnlyArchive() const;

    class RunScope;
    TZipEngine& engine_;
    const TLanguage& language_;
    std::string addPassword_;
    bool encrypt_ = false;
    bool running_ = false;
};

// "X:\..." with a drive letter: the only form an extraction folder may take.
bool IsAbsoluteFolder(const std::string& folder);
// The folder with one trailing "\".
std::string WithTrailingBackslash(std::string folder);

}  // namespace vpk::viewer
