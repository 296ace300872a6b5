// The character set of file names handed to libraries that convert them
// through the process locale (the Firebird client does for database paths).
#pragma once

namespace lgx {

// Makes the process's character classification UTF-8 (LC_CTYPE only; numbers
// and dates keep the program's own fixed settings), so that a path with
// Cyrillic letters reaches the database engine intact. Windows: nothing to do.
void UseUtf8FileNames();

}  // namespace lgx
