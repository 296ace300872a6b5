// Call stacks of raised exceptions, for the log's exception block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lgx {

// Return addresses of the calling thread's stack, innermost first, without
// the frames of this function and the `skip` frames above it.
std::vector<uintptr_t> CaptureStack(int skip = 0);

// One readable line for a code address: the address, the module file, the
// offset inside the module and, where the module exports it, the procedure name.
std::string DescribeCodeAddress(uintptr_t address);

// The source-level name of a type from typeid(...).name().
std::string DemangleTypeName(const char* mangled);

}  // namespace lgx
