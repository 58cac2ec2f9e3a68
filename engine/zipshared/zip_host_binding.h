#pragma once
// The libraries use the drive table and current folder of the program that loads them, reached through
// the program's exported VpkHostPlatform (platform/host_platform.h) at the start of every call. A
// program that does not export it leaves a library its own platform layer, which then reads the drive
// table of the program folder itself (the current folder is then the library's own).
namespace vpk::zip {

// Called at the start of every ZipExec/UnzExec, on the calling thread, before any worker starts.
void BindHostPlatform();

}  // namespace vpk::zip
