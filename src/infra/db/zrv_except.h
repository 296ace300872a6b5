// Russian texts for database errors and the parsing of user exceptions raised
// by the database's procedures and triggers.
//
// A display text is put in front of an error's message, separated from the
// server's own text by a marker line:  Text CR LF "--original--" CR LF message.
#pragma once

#include <exception>
#include <string>

#include "infra/db/db_error.h"
#include "infra/errors.h"

namespace lgx {

// A parsed user exception of the server.
struct TDbExcept {
    std::string Name;    // the exception's name, upper case
    std::string Text;    // its message text
    std::string Params;  // the part from "&" on, trimmed
};

// The last exception the connection reported as fatal (connection lost or
// shut down); empty when none.
std::exception_ptr FatalExcept();
void SetFatal(const std::exception& E);
void ClearFatal();

// E's message becomes Text + CR LF + "--original--" + CR LF + the old message.
void AddDisplayMessage(EDbError& E, const std::string& Text);
// The part of the message after the first marker line; the whole message
// when there is none.
std::string GetOriginalMessage(const std::string& message);
std::string GetOriginalMessage(const std::exception& E);
// True for a user exception of the server (SQL code -836), filling D.
bool IsDbExcept(const std::exception& E, TDbExcept& D);
// The user exception's parts from a message (the -836 check left to the caller).
TDbExcept ParseDbExcept(const std::string& message);
// The Russian display text of a database error ("" when none applies); a
// non-empty text is also put in front of E's message.
std::string DbErrorDisplayText(std::exception& E);

}  // namespace lgx
