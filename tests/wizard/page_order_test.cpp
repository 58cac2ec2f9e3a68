// The page order of both modes and both directions, one row per case of the derived matrix.
#include <gtest/gtest.h>

#include "wizard/page_order.h"

namespace vpk::wizard {
namespace {

// These short aliases keep each table row on one line.
constexpr auto N = WizardMode::Numbered;
constexpr auto Q = WizardMode::QueryFile;
constexpr auto Next = Direction::Next;
constexpr auto Back = Direction::Back;

// Rows leave the error key empty and the number change at None unless they set them.
struct Row {
    const char* name;
    PageOrderInput in;
    int target;
    const char* error = "";
    NumberChange number = NumberChange::None;
};

// The base input has an existing folder, a non-empty include list and a file in the vpk box. In
// query-file mode the argument is QueryFile whatever arg is passed.
PageOrderInput In(WizardMode mode, Direction d, int leaving, ArgumentKind arg = ArgumentKind::None) {
    PageOrderInput in;
    in.mode = mode;
    in.direction = d;
    in.leaving = leaving;
    in.argument = mode == Q ? ArgumentKind::QueryFile : arg;
    in.folderExists = true;
    in.includesEmpty = false;
    in.vpkBoxIsFile = true;
    return in;
}

// With applies the change to its own copy, so each row alters only its input.
template <typename F>
PageOrderInput With(PageOrderInput in, F change) {
    change(in);
    return in;
}

// Rows with an error stay on the page they are leaving and return the key. In query-file mode,
// Next from the folder page goes to paAdd even when the folder is missing. Back from paTime goes
// to paRunFile or paZipOpt depending on cbExe, and with delete chosen Back from paEnd goes to
// paChange.
TEST(PageOrder, EveryRowOfBothModesAndDirections) {
    using A = ArgumentKind;
    const Row rows[] = {
        // Next, numbered.
        {"start new", In(N, Next, paStart), paDir, "", NumberChange::NewQuery},
        {"start modify", With(In(N, Next, paStart), [](auto& i) { i.cbMod = true; }), paChange, "",
         NumberChange::LastUsed},
        {"start new, all in use", With(In(N, Next, paStart), [](auto& i) { i.hasFreeSection = false; }),
         paStart, "010371"},
        {"start folder arg", In(N, Next, paStart, A::Folder), paDir},
        {"start number arg", In(N, Next, paStart, A::Number), paChange},
        {"change keep", In(N, Next, paChange), paDir},
        {"change delete", With(In(N, Next, paChange), [](auto& i) { i.cbDel = true; }), paEnd},
        {"dir missing", With(In(N, Next, paDir), [](auto& i) { i.folderExists = false; }), paDir, "010330"},
        {"dir", In(N, Next, paDir), paName},
        {"name empty", With(In(N, Next, paName), [](auto& i) { i.nameEmpty = true; }), paName, "010335"},
        {"name", In(N, Next, paName), paZipOpt},
        {"zipopt sfx", With(In(N, Next, paZipOpt), [](auto& i) { i.cbExe = true; }), paExe},
        {"zipopt zip", In(N, Next, paZipOpt), paTime},
        {"add unreachable", In(N, Next, paAdd), paExclu},
        {"exclu", In(N, Next, paExclu), paDir},
        {"exe", In(N, Next, paExe), paMsg},
        {"msg", In(N, Next, paMsg), paRunFile},
        {"runfile", In(N, Next, paRunFile), paTime},
        {"time", In(N, Next, paTime), paOther},
        {"time never runs", With(In(N, Next, paTime), [](auto& i) { i.scheduleError = "010377"; }), paTime,
         "010377"},
        {"other", In(N, Next, paOther), paEnd},
        {"end", In(N, Next, paEnd), paEnd},
        // Next, query files.
        {"qf start new", In(Q, Next, paStart), paDir},
        {"qf start modify", With(In(Q, Next, paStart), [](auto& i) { i.cbModVpk = true; }), paChange},
        {"qf change no file", With(In(Q, Next, paChange), [](auto& i) { i.vpkBoxIsFile = false; }), paChange,
         "010345"},
        {"qf change keep", In(Q, Next, paChange), paDir},
        {"qf change delete", With(In(Q, Next, paChange), [](auto& i) { i.cbDel = true; }), paEnd},
        {"qf dir", With(In(Q, Next, paDir), [](auto& i) { i.folderExists = false; }), paAdd},
        {"qf add", In(Q, Next, paAdd), paName},
        {"qf add empty", With(In(Q, Next, paAdd), [](auto& i) { i.includesEmpty = true; }), paDir, "010330"},
        {"qf exclu", In(Q, Next, paExclu), paDir},
        {"qf name empty", With(In(Q, Next, paName), [](auto& i) { i.nameEmpty = true; }), paName, "010335"},
        {"qf zipopt sfx", With(In(Q, Next, paZipOpt), [](auto& i) { i.cbExe = true; }), paExe},
        {"qf zipopt zip", In(Q, Next, paZipOpt), paTime},
        {"qf exe", In(Q, Next, paExe), paMsg},
        {"qf time", In(Q, Next, paTime), paOther},
        {"qf other", In(Q, Next, paOther), paEnd},
        // Back, both modes.
        {"back start", In(N, Back, paStart), paStart},
        {"back change", In(N, Back, paChange), paStart},
        {"back change number arg", In(N, Back, paChange, A::Number), paChange},
        {"back dir number arg", In(N, Back, paDir, A::Number), paChange},
        {"back dir no arg", In(N, Back, paDir), paStart},
        {"back dir folder arg", In(N, Back, paDir, A::Folder), paStart},
        {"qf back dir new", In(Q, Back, paDir), paStart},
        {"qf back dir modify", With(In(Q, Back, paDir), [](auto& i) { i.cbModVpk = true; }), paChange},
        {"back name", In(N, Back, paName), paDir},
        {"back zipopt", In(N, Back, paZipOpt), paName},
        {"qf back add", In(Q, Back, paAdd), paDir},
        {"back exclu", In(N, Back, paExclu), paDir},
        {"back exe", In(N, Back, paExe), paName},
        {"back msg", In(N, Back, paMsg), paExe},
        {"back runfile", In(N, Back, paRunFile), paMsg},
        {"back time zip", In(N, Back, paTime), paZipOpt},
        {"back time sfx", With(In(N, Back, paTime), [](auto& i) { i.cbExe = true; }), paRunFile},
        {"back other", In(N, Back, paOther), paTime},
        {"back end", In(N, Back, paEnd), paOther},
        {"back end delete", With(In(N, Back, paEnd), [](auto& i) { i.cbDel = true; }), paChange},
        {"qf back end delete", With(In(Q, Back, paEnd), [](auto& i) { i.cbDel = true; }), paChange},
    };
    for (const Row& row : rows) {
        const PageOrderResult r = WzdPageChanging(row.in);
        EXPECT_EQ(r.target, row.target) << row.name;
        EXPECT_EQ(r.errorKey, row.error) << row.name;
        EXPECT_EQ(r.number, row.number) << row.name;
        // Every row also checks that clearFinished is set exactly when going Back.
        EXPECT_EQ(r.clearFinished, row.in.direction == Back) << row.name;
    }
}

// drLabel1 and the ready caption follow the mode and the delete choice. The Back rows from paEnd
// expect no ready caption at all.
TEST(PageOrder, StepLabelsAndCaptionsFollowTheDeleteChoice) {
    struct {
        PageOrderInput in;
        const char* drLabel1;
        const char* ready;
    } rows[] = {
        {In(N, Next, paName), "010180", "010300"},
        {With(In(N, Next, paChange), [](auto& i) { i.cbDel = true; }), "010190", "010301"},
        // A new query file reaches the last page with a button that saves, not "Delete".
        {In(Q, Next, paStart), "010185", "010300"},
        {With(In(Q, Next, paChange), [](auto& i) { i.cbDel = true; }), "010195", "010301"},
        {In(Q, Back, paEnd), "010185", nullptr},
        {With(In(Q, Back, paEnd), [](auto& i) { i.cbDel = true; }), "010195", nullptr},
    };
    for (const auto& row : rows) {
        const PageOrderResult r = WzdPageChanging(row.in);
        EXPECT_EQ(r.drLabel1, row.drLabel1) << PageName(row.in.leaving);
        if (row.ready)
            EXPECT_EQ(r.readyCaption.value_or(""), row.ready) << PageName(row.in.leaving);
        else
            EXPECT_FALSE(r.readyCaption);
    }
    const PageOrderResult del = WzdPageChanging(With(In(N, Next, paChange), [](auto& i) { i.cbDel = true; }));
    // value_or("?") tells an unset optional from one set to an empty string; the delete path sets
    // lbEnd2Bis to empty.
    EXPECT_EQ(del.lbEnd2.value_or("?"), "010150");
    EXPECT_EQ(del.lbEnd2Bis.value_or("?"), "");
    // Starting a new query file sets newQueryFile and gives lbEnd2 its own key.
    const PageOrderResult newFile = WzdPageChanging(In(Q, Next, paStart));
    EXPECT_TRUE(newFile.newQueryFile);
    EXPECT_EQ(newFile.lbEnd2.value_or("?"), "010155");
}

}  // namespace
}  // namespace vpk::wizard
