// A command whose platform call fails shows the error and the program goes on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QCoreApplication>
#include <QMetaObject>

#include "platform/profile_file.h"
#include "runner/qt/form1_window.h"
#include "window_fixture.h"

namespace vpk {
namespace {

class CommandErrorsTest : public testing::Test, public test::WindowFixture {};

TEST_F(CommandErrorsTest, AReadOnlySettingsFileShowsTheErrorAndTheWindowGoesOn) {
    TForm1& window = Window();
    window.FormCreate();
    window.FormShow();
    window.AucunParametre();
    Set("general", "long", "0");
    const std::string host = ProgramFile("vortipak.ini");
    ASSERT_EQ(::chmod(host.c_str(), 0444), 0);
    auto* toggle = window.findChild<QAction*>("MLong");
    ASSERT_NE(toggle, nullptr);
    // Delivered as the menu delivers it: through the application's event dispatch.
    QMetaObject::invokeMethod(toggle, "trigger", Qt::QueuedConnection);
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_NE(dialogs.Asked()[0].lines.at(0).find("vortipak.ini"), std::string::npos)
        << dialogs.Asked()[0].lines.at(0);
    EXPECT_NE(dialogs.Asked()[0].lines.at(0).find("read-only"), std::string::npos);
    // The mark shows what is stored again.
    EXPECT_FALSE(toggle->isChecked());
    // The program is still there and its commands still work once the file can be written again.
    ASSERT_EQ(::chmod(host.c_str(), 0644), 0);
    QMetaObject::invokeMethod(toggle, "trigger", Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(profile::ReadString(Settings(), "general", "long"), "1");
}

}  // namespace
}  // namespace vpk
