// Grouping levels of the TXT writer: a level's header is a placeholder line
// until the group closes, when it becomes the header text with the aggregate
// values, or disappears with an empty footer.
#include "pattern/expr/aggregates.h"
#include "writers/txt_writer.h"

namespace lgx {

void TBuhTxtWriter::LoadGroupList(TXmlNode params) {
    agrItems_.clear();
    TXmlNode grouping = params.NodeByName("Группировка");
    if (!grouping) return;
    for (TXmlNode level : grouping.Elements()) {
        auto g = std::make_unique<TGroup>();
        g->FKeyName = level.Name();
        g->FHeader = level.NodeByNameValue("Заголовок");
        g->FFooter = level.NodeByNameValue("Подвал");
        for (TXmlNode a : level.NodeByNameEx("Агрегаты").Elements()) {
            TAgregat agr;
            agr.Name = a.Name();
            agr.SValue = a.ReadAttrStrDef("SVALUE", "");
            agr.AType = a.ReadAttrStrDef("ATYPE", "");
            g->FAgrList.push_back(std::move(agr));
        }
        std::vector<std::string>& items = agrItems_.emplace_back();
        for (const TAgregat& a : g->FAgrList) items.push_back("Группировка/" + g->FKeyName + "/Агрегаты/" + a.Name);
        groups_.push_back(std::move(g));
    }
}

void TBuhTxtWriter::WriteGroup(bool final, const TOperTexts* texts) {
    if (groups_.empty()) return;
    const size_t n = groups_.size();

    // The outermost level whose key changed (at the end: the outermost).
    size_t changed = n;
    std::string newKey;
    if (final) {
        changed = 0;
    } else {
        for (size_t i = 0; i < n; ++i) {
            std::string key = Types().ParseExpression(texts->Key[i]);
            if (key == groups_[i]->FKeyValue) continue;
            changed = i;
            newKey = std::move(key);
            break;
        }
    }

    // Close the open groups from the innermost to the changed level, and open
    // the new ones with the current record.
    for (size_t j = n; j-- > changed;) {
        TGroup& g = *groups_[j];
        if (!g.FKeyValue.empty()) {
            const std::string footer = g.WriteAgregate(g.FFooterValue);
            if (g.FHeaderSID >= 0) {
                if (!footer.empty())
                    lines_.Replace(static_cast<size_t>(g.FHeaderSID), g.WriteAgregate(g.FHeaderValue));
                else
                    lines_.Delete(static_cast<size_t>(g.FHeaderSID));
            }
            if (!footer.empty()) lines_.Append(footer);
            g.FHeaderSID = -1;
            g.ClearArgList();
        }
        if (final) continue;  // nothing opens after the last record
        g.FKeyValue = j == changed ? std::move(newKey) : Types().ParseExpression(texts->Key[j]);
        g.FHeaderValue = Types().ParseExpression(texts->Header[j]);
        g.FFooterValue = Types().ParseExpression(texts->Footer[j]);
    }

    if (final) {
        // A level whose key was empty to the end never opened a group: its
        // placeholder must not reach the file.
        for (auto& g : groups_) {
            if (g->FHeaderSID >= 0) lines_.Delete(static_cast<size_t>(g->FHeaderSID));
            g->FHeaderSID = -1;
        }
        return;
    }
    for (auto& g : groups_)
        if (g->FHeaderSID == -1) g->FHeaderSID = static_cast<int>(lines_.Append("Header " + g->FKeyName));
}

}  // namespace lgx
