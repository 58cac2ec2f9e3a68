#pragma once
// How a library loaded by a program reaches that program's platform layer (drive table, current
// folder). The program exports one C function, VpkHostPlatform, which returns a versioned table of C
// function pointers; a library looks that plain name up when it is called and copies the program's
// drive table and current folder into its own platform layer. A program that does not export it leaves
// the library to read the program folder's drives.ini itself.
//
// The table only grows: a later version appends members and raises `version`, and `size` says how much
// of it the program filled, so a reader uses a member only when the program's table holds it.
// Programs export the function with vpk_export_host_platform(<target>) (cmake/VpkHelpers.cmake).
#include <cstddef>
#include <cstdint>

extern "C" {

struct VpkHostDrive {
    char letter;           // 'A'..'Z'
    std::int32_t type;     // a vpk::DriveType value
    const char* hostRoot;  // valid during the visit only
    std::int32_t hasCapacity;
    std::uint64_t capacity;
};

typedef void (*VpkHostDriveVisitor)(void* context, const VpkHostDrive* drive);
typedef void (*VpkHostTextReceiver)(void* context, const char* text, std::size_t length);

struct VpkHostPlatformTable {
    std::uint32_t version;  // 1
    std::uint32_t size;     // sizeof the table the program filled
    // Calls visit once for each mapped drive, in letter order, on the calling thread.
    void (*visitDrives)(void* context, VpkHostDriveVisitor visit);
    // Calls receive once with the current folder, virtual form ("C:\\DATA").
    void (*currentFolder)(void* context, VpkHostTextReceiver receive);
    // Registers and forgets a temporary file the library made (host path), so that the program's
    // cleanup on a terminating signal removes it too. Any thread, async-signal-safe.
    void (*registerTemporaryFile)(const char* hostPath, std::size_t length);
    void (*forgetTemporaryFile)(const char* hostPath, std::size_t length);
};

typedef const VpkHostPlatformTable* (*VpkHostPlatformFn)(void);

// This module's table, over its own FileSystem::Instance().
__attribute__((visibility("default"))) const VpkHostPlatformTable* VpkHostPlatform(void);
}

namespace vpk {

inline constexpr const char* kHostPlatformEntryName = "VpkHostPlatform";
inline constexpr std::uint32_t kHostPlatformVersion = 1;

// Makes this module's drive table and current folder the ones `host` reports, and hands this module's
// temporary files to the host's list. False (nothing changed) when host is null or does not hold every
// version-1 member.
bool AdoptHostPlatform(const VpkHostPlatformTable* host);

}  // namespace vpk
