// The names of the temporary files a result file is written under before it
// replaces its target ("." + name + "." + six letters or digits, in the
// target's folder), and the removal of the ones a killed run left behind.
//
// A writer holds an exclusive flock on its temporary for as long as it
// writes, so a temporary that can be locked belongs to nobody any more.
#pragma once

#include <string>

namespace lgx {

// "<folder>/.<name>.XXXXXX" for mkostemp.
std::string TempNameTemplate(const std::string& target);

// Whether fileName (without folder) is one of target's temporaries.
bool IsTempNameOf(const std::string& fileName, const std::string& target);

// Removes target's temporaries that no live writer holds; other files of the
// folder are never touched. Returns how many were removed.
int RemoveStaleTemporaries(const std::string& target);

}  // namespace lgx
