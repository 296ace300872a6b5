// Applies the schema scripts (hostdb/schema/*.sql in name order) and the fixture.
#pragma once

#include <string>

#include "gen_context.h"

namespace hostdb {

std::string ReadTextFile(const std::string& path);
void ApplyScript(GenContext& g, const std::string& path);
void ApplySchema(GenContext& g, const std::string& hostdbDir);

}  // namespace hostdb
