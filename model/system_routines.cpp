/*
 * Writes and removes session-start entries through a RegistryStore, plays sound files from the
 * program folder, and formats memory and system figures as display text. Each text routine has two
 * overloads: one takes the figures, the other reads the live ones and passes them on. The
 * formatting can therefore be fed fixed figures.
 */
#include "model/system_routines.h"

#include <cstdio>

#include "model/path_routines.h"
#include "platform/file_system.h"

namespace vpk {

namespace {

// Widens the figures to the type that %llu expects, since std::uint64_t need not be unsigned long
// long.
unsigned long long U(std::uint64_t value) {
    return static_cast<unsigned long long>(value);
}

}  // namespace

void SetRunAtStartup(std::string_view name, std::string_view value, bool once, RegistryStore& store) {
    std::string key(kRunKey);
    // With once set, the value is written under the RunOnce key next to Run.
    if (once) key += "Once";
    store.WriteString(Hive::LocalMachine, key, name, value);
}

void RemoveRunAtStartup(std::string_view name, RegistryStore& store) {
    // Only the Run key is touched; an entry written with once set stays where it is.
    store.DeleteValue(Hive::LocalMachine, kRunKey, name);
}

void PlaySoundFile(std::string_view name) {
    const std::string path = ProgramFolder() + std::string(name);
    // A missing file plays nothing and reports nothing.
    if (Fs().FileExists(path)) PlaySoundAsync(path);
}

// The figures are printed in full: 32-bit fields would wrap on machines with more than 4 GiB.
std::string MemoryStatusText(const MemoryFigures& f) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  "Ram used = %u%% %llu / %llu. Virtual = %llu / %llu. Adresses min/max = %llu / %llu.",
                  f.loadPercent, U(f.availPhys), U(f.totalPhys), U(f.availVirtual), U(f.totalVirtual),
                  U(f.minAppAddress), U(f.maxAppAddress));
    return buffer;
}

std::string MemoryStatusText() {
    return MemoryStatusText(ReadMemoryFigures());
}

std::string SystemInfoText(const SystemFigures& f) {
    char revision[16];
    // %4X pads to four characters with spaces. Revision 0x1203 prints "1203", which is split below
    // into "12" and step "03".
    std::snprintf(revision, sizeof revision, "%4X", f.processorRevision & 0xFFFFu);
    const std::string rev = revision;
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "%u CPU(s) %u, %s step %s.\r\nTOTAL RAM  = %llu bytes\r\nVersion de OS : %u.%u.%u%s",
                  f.processors, f.processorType, rev.substr(0, 2).c_str(), rev.substr(2, 2).c_str(),
                  U(f.totalPhys), f.osMajor, f.osMinor, f.osBuild & 0xFFFFu, f.servicePack.c_str());
    return buffer;
}

std::string SystemInfoText() {
    return SystemInfoText(ReadSystemFigures());
}

}  // namespace vpk
