// Pieces of the self-update that stand on their own.
#pragma once

#include <string>

namespace lgx {

// Puts the new build New in the place of P, keeping the previous build as Old
// (replacing an older Old). When New cannot take P's place, P is moved back
// from Old and New deleted before the failure is raised, so the installation
// never loses its executable.
void SwapInNewBuild(const std::string& P, const std::string& New, const std::string& Old);

}  // namespace lgx
