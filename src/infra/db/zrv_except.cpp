/*
 * Keeps a copy of the last fatal exception and turns database errors into texts for the user.
 * DbErrorDisplayText takes the text of a server exception from IsDbExcept and ParseDbExcept, or
 * picks one by error number, and writes it in front of the error's message. GetOriginalMessage
 * undoes this by cutting at the first marker, so DbErrorDisplayText should run once per error.
 */
#include "infra/db/zrv_except.h"

#include <algorithm>

#include "infra/text_utils.h"

namespace lgx {
namespace {

const char* const kMarker = "\r\n--original--\r\n";

std::exception_ptr& FatalSlot() {
    static std::exception_ptr p;
    return p;
}

// Changes only a-z and keeps the byte count, so an offset found in the result also fits the
// original text; ParseDbExcept relies on that.
std::string AsciiUpper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// Deletes up to and including the CR at pos (and an LF right after it).
void DeleteThroughCr(std::string& s, size_t pos) {
    size_t end = pos + 1;
    if (end < s.size() && s[end] == '\n') ++end;
    s.erase(0, end);
}

}  // namespace

std::exception_ptr FatalExcept() { return FatalSlot(); }

// Stores a copy, so the slot does not depend on the lifetime of E. An exception of neither class
// keeps only its text, and its stack is that of this call.
void SetFatal(const std::exception& E) {
    if (auto* d = dynamic_cast<const EDbError*>(&E))
        FatalSlot() = std::make_exception_ptr(*d);
    else if (auto* l = dynamic_cast<const ELgxError*>(&E))
        FatalSlot() = std::make_exception_ptr(*l);
    else
        FatalSlot() = std::make_exception_ptr(ELgxError(E.what()));
}

void ClearFatal() { FatalSlot() = nullptr; }

void AddDisplayMessage(EDbError& E, const std::string& Text) { E.SetMessage(Text + kMarker + E.Message()); }

std::string GetOriginalMessage(const std::string& message) {
    size_t p = message.find(kMarker);
    if (p == std::string::npos) return message;
    return message.substr(p + std::char_traits<char>::length(kMarker));
}

std::string GetOriginalMessage(const std::exception& E) { return GetOriginalMessage(std::string(E.what())); }

// For example, "exception 7" CR LF "E_STOCK." CR LF "No stock!. & 5" CR LF "AT PROCEDURE P" gives
// Name "E_STOCK", Params "& 5" and Text "No stock!".
TDbExcept ParseDbExcept(const std::string& message) {
    TDbExcept D;
    std::string S = message;
    // 1. The location lines of the procedure or trigger are dropped.
    std::string up = AsciiUpper(S);
    auto lineStart = [&](const std::string& word) {  // CR, or CR LF, before word
        return std::min(up.find("\r" + word), up.find("\r\n" + word));
    };
    size_t at = lineStart("AT PROCEDURE ");
    if (at == std::string::npos) at = lineStart("AT TRIGGER ");
    // This cut comes first: in a one-line message the CR before the location would otherwise pass
    // for the end of a name in step 3.
    if (at != std::string::npos) S.erase(at);
    // 2. "exception <number>" line.
    if (S.rfind("exception ", 0) == 0) {
        size_t cr = S.find('\r');
        if (cr != std::string::npos) DeleteThroughCr(S, cr);
        else S.clear();
    }
    // 3. The exception's name.
    size_t cr = S.find('\r');
    // Without a CR the whole rest is text and Name stays empty.
    if (cr != std::string::npos) {
        std::string name = AnsiUpperCase(S.substr(0, cr));
        if (!name.empty() && name.back() == '.') name.pop_back();
        D.Name = name;
        DeleteThroughCr(S, cr);
    }
    // 4. Parameters after "&".
    size_t amp = S.find('&');
    if (amp != std::string::npos) {
        D.Params = Trim(S.substr(amp));
        S = Trim(S.substr(0, amp));
    }
    // 5. "!." and ".." lose their last dot.
    if (S.size() >= 2 && (S.compare(S.size() - 2, 2, "!.") == 0 || S.compare(S.size() - 2, 2, "..") == 0))
        S.pop_back();
    D.Text = S;
    return D;
}

bool IsDbExcept(const std::exception& E, TDbExcept& D) {
    D = TDbExcept{};
    auto* d = dynamic_cast<const EDbError*>(&E);
    if (!d || d->SqlCode() != -836) return false;
    // Parses only what follows the marker; otherwise a display text added earlier would be taken
    // for the exception's name.
    D = ParseDbExcept(GetOriginalMessage(E));
    return true;
}

std::string DbErrorDisplayText(std::exception& E) {
    auto* d = dynamic_cast<EDbError*>(&E);
    if (!d) return {};
    std::string text;
    TDbExcept D;
    if (IsDbExcept(E, D)) {
        text = D.Text;
    } else {
        switch (d->ErrorNumber()) {
            case fberr::Deadlock:
            case fberr::LockConflict: text = "Запись блокирована другим пользователем."; break;
            case fberr::ForeignKey: text = "Запись нельзя удалить, так как на нее ссылаются другие записи."; break;
            case fberr::Shutdown: text = "Подключение к базе приостановлено"; break;
            case fberr::UniqueKey: text = "Запись не уникальна. В таблице уже имеется запись с данным ключем."; break;
            case fberr::AttShutdown: text = "Подключение к базе закрыто"; break;
            default: break;
        }
    }
    // An unlisted error number or an empty exception text leaves the message unchanged.
    if (!text.empty()) AddDisplayMessage(*d, text);
    return text;
}

}  // namespace lgx
