// Creates an empty database file through the embedded engine, with the host system's
// default character set WIN1251 and asynchronous writes (a generated test database
// needs no forced writes). An existing file at the path is replaced.
#pragma once

#include <string>

namespace hostdb {

void CreateEmptyDatabase(const std::string& path);

}  // namespace hostdb
