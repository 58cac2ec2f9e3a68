// The archive password a run asks for: typed twice in one request.
#include "runner/archive_verifier.h"
#include "runner_fixture.h"

namespace vpk::test {
namespace {

class PasswordRequestTest : public RunnerFixture {};

TEST_F(PasswordRequestTest, EntriesThatDifferAreAskedAgainNotTakenAsACancel) {
    TestTree(C("data"), {{"a.txt", "alpha"}});
    Query("1", "C:\\data\\", "C:\\save\\", "Docs", {{"pass", "1"}, {"update", "0"}});
    const std::string dest = C("SAVE/1703Docs.zip");
    struct Case {
        std::vector<std::string> typed;  // the two fields, attempt after attempt; "\x18" cancels
        bool encrypted;
        std::string password;
        const char* logged;
    };
    const Case cases[] = {
        {{"s3cret", "s3cre", "s3cret", "s3cret"}, true, "s3cret", "020008"},
        {{"abc", "abd", "\x18"}, false, "", "020009"},
        {{"", ""}, false, "", "020009"},  // two empty entries: no password given
    };
    for (const Case& c : cases) {
        dialogs_ = ScriptedDialogs();
        dialogs_.QueueAnswer(1);  // yes, protect it
        for (const std::string& text : c.typed) dialogs_.QueueText(text);
        const RunResult r = Run({"1"});
        EXPECT_TRUE(r.succeeded) << c.typed.front();
        EXPECT_EQ(!VerifyArchive(dest, InstallDir(), "", 1).ok, c.encrypted) << c.typed.front();
        if (c.encrypted) EXPECT_TRUE(VerifyArchive(dest, InstallDir(), c.password, 1).ok);
        EXPECT_TRUE(InOrder(r.log, {Text(c.logged)})) << c.typed.front();
        // One request for both fields, with its mismatch text, never two text questions.
        ASSERT_GE(dialogs_.Asked().size(), 2u);
        EXPECT_EQ(dialogs_.Asked()[1].lines, (std::vector<std::string>{Text("000191"), Text("000192")}));
    }
}

}  // namespace
}  // namespace vpk::test
