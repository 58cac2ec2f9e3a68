#pragma once
// A temporary installation for the wizard's core: numbered queries in vortipak.ini, a query-file
// folder, scripted dialogs, message keys shown as themselves.
#include <string>

#include "model/model_fixture.h"
#include "platform/dialogs.h"
#include "wizard/wizard_session.h"

namespace vpk::test {

class WizardTest : public ModelTest {
  protected:
    WizardTest() { Dialogs::Install(&dialogs_); }
    ~WizardTest() override { Dialogs::Install(nullptr); }

    wizard::WizardEnvironment Env() const {
        return {Settings(), Fs().ToVirtual(install_.ProgramHost()) + "\\", nullptr, nullptr};
    }
    // Sections "n" with a folder each, written by hand as another program would.
    void UseQueries(std::initializer_list<int> numbers, std::string extra = {}) {
        std::string text = extra;
        for (int n : numbers)
            text += "[" + std::to_string(n) + "]\ndata=C:\\D" + std::to_string(n) + "\\\narch=Q" +
                    std::to_string(n) + "\n";
        WriteSettings(text);
    }
    // The first line of every dialog asked so far.
    std::vector<std::string> Asked() const {
        std::vector<std::string> lines;
        for (const DialogRequest& r : dialogs_.Asked()) lines.push_back(r.lines.empty() ? "" : r.lines[0]);
        return lines;
    }

    ScriptedDialogs dialogs_;
};

}  // namespace vpk::test
