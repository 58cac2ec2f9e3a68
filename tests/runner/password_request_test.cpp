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
        bool given;                      // a password came: the run encrypts with it
        std::vector<const char*> logged;
    };
    // Without a password the run fails and writes nothing: the first row's archive, encrypted with
    // "s3cret", is what the destination still holds afterwards.
    const Case cases[] = {
        {{"s3cret", "s3cre", "s3cret", "s3cret"}, true, {"020008"}},
        {{"abc", "abd", "\x18"}, false, {"020009", "020208"}},
        {{"", ""}, false, {"020009", "020208"}},  // two empty entries: no password given
    };
    for (const Case& c : cases) {
        dialogs_ = ScriptedDialogs();
        dialogs_.QueueAnswer(1);  // yes, protect it
        for (const std::string& text : c.typed) dialogs_.QueueText(text);
        const RunResult r = Run({"1"});
        EXPECT_EQ(r.succeeded, c.given) << c.typed.front();
        EXPECT_FALSE(VerifyArchive(dest, InstallDir(), "", 1).ok) << c.typed.front();
        EXPECT_TRUE(VerifyArchive(dest, InstallDir(), "s3cret", 1).ok) << c.typed.front();
        std::vector<std::string> logged;
        for (const char* key : c.logged) logged.push_back(Text(key));
        EXPECT_TRUE(InOrder(r.log, logged)) << c.typed.front();
        // One request for both fields, with its mismatch text, never two text questions.
        ASSERT_GE(dialogs_.Asked().size(), 2u);
        EXPECT_EQ(dialogs_.Asked()[1].lines, (std::vector<std::string>{Text("000191"), Text("000192")}));
    }
}

}  // namespace
}  // namespace vpk::test
