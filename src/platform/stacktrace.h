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

namespace lgx {

// Once switched on, every C++ throw of the process records the call stack of
// the throw point, so that exceptions of any class (also those of libraries)
// can be logged with their stack.
void EnableThrowStackCapture(bool on);
// The stack recorded when the exception object at this address was thrown
// (among the latest throws of the thread); empty when unknown.
std::vector<uintptr_t> ThrownStack(const void* exceptionObject);

}  // namespace lgx
