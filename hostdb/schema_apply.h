// Applies the schema scripts (hostdb/schema/*.sql in name order) and the fixture.
#pragma once

#include <string>
#include <vector>

#include "gen_context.h"

namespace hostdb {

std::string ReadTextFile(const std::string& path);
void ApplyScript(GenContext& g, const std::string& path);
void ApplySchema(GenContext& g, const std::string& hostdbDir);
// The further fixtures hostdb/fixture_*.sql, in name order (applied after
// fixture.sql; each keeps to id ranges of its own, listed at its top).
std::vector<std::string> ExtraFixtures(const std::string& hostdbDir);

}  // namespace hostdb
