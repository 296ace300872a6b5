// Facts about the computer and the process for the log's system block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lgx {

struct SystemInfo {
    std::string osName;       // Linux: the kernel name; Windows: "Windows"
    std::string productType;  // Linux: the distribution's name; Windows: workstation/server
    int majorVersion = 0;
    int minorVersion = 0;
    unsigned buildNumber = 0;
    std::string servicePack;  // Linux: the kernel's build text
    std::string cpuVendor;
    std::string cpuName;
    int cpuMHz = 0;
    int64_t totalMemoryMB = 0;
    int64_t freeMemoryMB = 0;
    int screenWidth = 0;  // a console computer has no screen: zeros
    int screenHeight = 0;
    int colorDepth = 0;
    std::string hostName;
    std::string userName;
};

SystemInfo GetSystemInfo();

struct LoadedModule {
    uintptr_t address = 0;
    std::string path;
};
// The executable and the shared libraries of the process, by load address.
std::vector<LoadedModule> GetLoadedModules();

}  // namespace lgx
