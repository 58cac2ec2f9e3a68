#pragma once
// Reading the query keys both query forms share, each with the record's current value as default.
#include <string>

#include "model/profile_section.h"
#include "model/query_record.h"

namespace vpk {

// How a query with a password encrypts (key "crypt"): "aes256", or "zipcrypto" for the traditional
// cipher. A query stored before the key existed has none and keeps the traditional cipher.
inline constexpr const char* kCryptKey = "crypt";
inline constexpr const char* kCryptAes256 = "aes256";
inline constexpr const char* kCryptTraditional = "zipcrypto";

// The keys of "divers" (numbered queries carry them too); "runfile" only for the wizard.
void ReadSharedQueryKeys(const ProfileSection& section, QueryReader reader, QueryRecord& query);
// The keys both writers put between the archive's name and its self-extractor settings, in their order:
// "pass", "update", "level", "maxfile", "note", "qw95", "autoclose", "eject".
void WriteArchiveOptions(const SectionChanges& section, const QueryRecord& query);
// "crypt", written last by both writers: readers that predate it see the keys they know in their order.
void WriteCipherKey(const SectionChanges& section, const QueryRecord& query);
// The self-extractor's message, title, icon and end settings both writers store, in their order:
// "msgsfx", "smsg", "iboxmsg", "stitre", "iconame", "icoIndex", "sow", "endmsg" (a query file then
// writes "runfile" before "autorun" and "chglst", so those stay with each writer).
void WriteSelfExtractorOptions(const SectionChanges& section, const QueryRecord& query);
// The wizard's destination when a query has none: the last entry of its destination history.
std::string WizardDestinationDefault(const std::string& settingsFile);

}  // namespace vpk
