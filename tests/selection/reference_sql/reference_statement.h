// A statement built from the reference base templates made ready to run the
// way their builder needs it: its ":DEPSTR" parameters numbered with the
// operation's index and bound to ",id,id," lists.
#pragma once

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "infra/db/ibc_query.h"
#include "infra/format.h"

namespace lgx::reference_sql {

// The sub-query of operation n starts with "cast(n as smallint) as OBJ_ID";
// every ":DEPSTR" after it up to the next operation becomes ":DEPSTRn".
inline std::string NumberDepsParams(const std::string& sql) {
    static const std::string kObj = " as smallint) as OBJ_ID";
    static const std::string kParam = ":DEPSTR";
    std::string out;
    std::string n = "?";
    for (size_t i = 0; i < sql.size();) {
        if (sql.compare(i, kObj.size(), kObj) == 0) {
            size_t b = i;
            while (b > 0 && std::isdigit(static_cast<unsigned char>(sql[b - 1]))) --b;
            n = sql.substr(b, i - b);
        }
        if (sql.compare(i, kParam.size(), kParam) == 0) {
            out += kParam + n;
            i += kParam.size();
            continue;
        }
        out += sql[i++];
    }
    return out;
}

// Numbers the parameters of q's text and binds each operation's list; returns
// how many department parameters the statement has.
inline size_t BindDepsParams(TIBCQueryEx& q, const std::map<int, std::vector<int32_t>>& deps) {
    q.SetSQL(NumberDepsParams(q.SQL()));
    size_t lists = 0;
    for (size_t k = 0; k < q.ParamCount(); ++k) {
        TParam& prm = q.Params(k);
        if (prm.Name().rfind("DEPSTR", 0) != 0) continue;
        auto found = deps.find(int(StrToInt(prm.Name().substr(6))));
        std::string list;
        if (found != deps.end())
            for (int32_t id : found->second) list += "," + std::to_string(id);
        prm.SetValue(list.empty() ? std::string() : list + ",");
        ++lists;
    }
    return lists;
}

}  // namespace lgx::reference_sql
