/*
 * Maps QueryRecord members to the keys of a query section. One reader takes each key with the
 * record's current value as its default. Three writers each put down a group of keys that both
 * query forms store in the same order inside one update.
 */
#include "model/query_keys.h"

#include "platform/text_codec.h"

namespace vpk {

void ReadSharedQueryKeys(const ProfileSection& s, QueryReader reader, QueryRecord& q) {
    q.arch = s.Text("arch", q.arch);
    q.dest = s.Text("dest", q.dest);
    q.sfx = s.Flag("sfx", q.sfx);
    q.date = s.Flag("date", q.date);
    q.subdir = s.Flag("subdir", q.subdir);
    q.storepath = s.Flag("storepath", q.storepath);
    q.pass = s.Flag("pass", q.pass);
    // The default text lets a missing key keep the current choice; the comparison ignores case, so
    // "AES256" reads as true and "zipcrypto" or any other text as false.
    q.aes256 = UpperCase(s.Text(kCryptKey, q.aes256 ? kCryptAes256 : "")) == UpperCase(kCryptAes256);
    q.update = s.Flag("update", q.update);
    q.level = s.Integer("level", q.level);
    q.maxfile = s.Integer("maxfile", q.maxfile);
    q.note = s.Text("note", q.note);
    q.qw95 = s.Flag("qw95", q.qw95);
    q.autoclose = s.Flag("autoclose", q.autoclose);
    q.eject = s.Flag("eject", q.eject);
    q.stitre = s.Text("stitre", q.stitre);
    q.spath = s.Text("spath", q.spath);
    // The backup program never reads "runfile" and keeps its default.
    if (reader == QueryReader::Wizard) q.runfile = s.Flag("runfile", q.runfile);
    q.scmd = s.Text("scmd", q.scmd);
    q.msgsfx = s.Flag("msgsfx", q.msgsfx);
    q.smsg = s.Text("smsg", q.smsg);
    q.iboxmsg = s.Integer("iboxmsg", q.iboxmsg);
    q.iconame = s.Text("iconame", q.iconame);
    q.icoIndex = s.Integer("icoIndex", q.icoIndex);
    q.sow = s.Flag("sow", q.sow);
    q.endmsg = s.Flag("endmsg", q.endmsg);
    q.autorun = s.Flag("autorun", q.autorun);
    q.chglst = s.Flag("chglst", q.chglst);
}

void WriteArchiveOptions(const SectionChanges& s, const QueryRecord& q) {
    s.WriteFlag("pass", q.pass);
    s.WriteFlag("update", q.update);
    s.WriteInteger("level", q.level);
    s.WriteInteger("maxfile", q.maxfile);
    s.WriteText("note", q.note);
    s.WriteFlag("qw95", q.qw95);
    s.WriteFlag("autoclose", q.autoclose);
    s.WriteFlag("eject", q.eject);
}

void WriteCipherKey(const SectionChanges& s, const QueryRecord& q) {
    // Always written, so a query saved without the key gains "zipcrypto" explicitly.
    s.WriteText(kCryptKey, q.aes256 ? kCryptAes256 : kCryptTraditional);
}

void WriteSelfExtractorOptions(const SectionChanges& s, const QueryRecord& q) {
    s.WriteFlag("msgsfx", q.msgsfx);
    s.WriteText("smsg", q.smsg);
    s.WriteInteger("iboxmsg", q.iboxmsg);
    s.WriteText("stitre", q.stitre);
    s.WriteText("iconame", q.iconame);
    s.WriteInteger("icoIndex", q.icoIndex);
    s.WriteFlag("sow", q.sow);
    s.WriteFlag("endmsg", q.endmsg);
}

std::string WizardDestinationDefault(const std::string& settingsFile) {
    std::string last = ProfileSection(settingsFile, "HistoryCfgDir").Text("last");
    // An empty or missing entry gives C:\; no trailing backslash is added here.
    return last.empty() ? std::string("C:\\") : last;
}

}  // namespace vpk
