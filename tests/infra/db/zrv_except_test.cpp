/*
 * Checks how database errors turn into text for the user: a server exception message is split into
 * name, text and params, and known error numbers get a fixed Russian text placed ahead of the
 * server's own. The first tests work on strings and exception objects alone, while the fixture
 * runs real SQL in an embedded database and lets the db.OnError hook rewrite the error before the
 * catch block sees it. The stored fatal error is shared state, so its test clears it at both ends.
 */
#include "infra/db/zrv_except.h"

#include <gtest/gtest.h>

#include "embedded_db.h"

namespace lgx {
namespace {

TEST(ZrvExcept, UserExceptionMessageParsedIntoNameTextAndParams) {
    struct Case {
        std::string message, name, text, params;
    };
    // Lines may end in CR or CRLF, and the "At ..." line is dropped. Params start at the
    // ampersand: "Нет данных & 1001" gives "Нет данных" and "& 1001". The name is upper-cased, and
    // one trailing dot goes, so "Текст.." keeps one. Without the "exception N" header the whole
    // message is the text.
    const Case cases[] = {
        {"exception 17\rE_NO_DATA\rНет данных & 1001\rAt procedure 'X'", "E_NO_DATA", "Нет данных", "& 1001"},
        {"exception 17\r\nE_NO_DATA\r\nНет данных & 1001\r\nAt procedure 'X' line: 3, col: 5", "E_NO_DATA",
         "Нет данных", "& 1001"},
        {"exception 3\rE_BAD.\rОшибка!.\rAt trigger 'T_BI' line: 1, col: 1", "E_BAD", "Ошибка!", ""},
        {"exception 3\re_bad\rТекст..", "E_BAD", "Текст.", ""},
        {"Просто текст", "", "Просто текст", ""},
    };
    for (const auto& c : cases) {
        TDbExcept d = ParseDbExcept(c.message);
        EXPECT_EQ(d.Name, c.name) << c.message;
        EXPECT_EQ(d.Text, c.text) << c.message;
        EXPECT_EQ(d.Params, c.params) << c.message;
    }
}

TEST(ZrvExcept, DisplayTextByErrorNumberWithMarkerLine) {
    struct Case {
        int64_t number;
        const char* text;
    };
    const Case cases[] = {
        {335544336, "Запись блокирована другим пользователем."},
        {335544345, "Запись блокирована другим пользователем."},
        {335544466, "Запись нельзя удалить, так как на нее ссылаются другие записи."},
        {335544528, "Подключение к базе приостановлено"},
        {335544665, "Запись не уникальна. В таблице уже имеется запись с данным ключем."},
        {335544856, "Подключение к базе закрыто"},
        {335544569, ""},
    };
    for (const auto& c : cases) {
        EDbError e("server text", c.number, -1);
        // This call must come before what() is read, because it also puts the display text and the
        // marker line into the exception itself.
        EXPECT_EQ(DbErrorDisplayText(e), c.text);
        // A number without a fixed text, such as 335544569, leaves the server message unchanged
        // and adds no marker.
        std::string expected = *c.text ? std::string(c.text) + "\r\n--original--\r\nserver text" : "server text";
        EXPECT_EQ(std::string(e.what()), expected);
        EXPECT_EQ(GetOriginalMessage(e), "server text");
    }
    ELgxError other("not a database error");
    EXPECT_EQ(DbErrorDisplayText(other), "");
    TDbExcept d;
    EXPECT_FALSE(IsDbExcept(other, d));
}

TEST(ZrvExcept, FatalExceptKeepsACopy) {
    ClearFatal();
    EXPECT_FALSE(FatalExcept());
    SetFatal(EDbError("Подключение к базе закрыто", 335544856, -902));
    try {
        // Rethrowing by the concrete type shows that the stored error outlives the temporary given
        // to SetFatal and keeps its number.
        std::rethrow_exception(FatalExcept());
    } catch (const EDbError& e) {
        EXPECT_EQ(e.ErrorNumber(), 335544856);
    }
    ClearFatal();
}

class ZrvExceptDb : public testing::EmbeddedDb {};

TEST_F(ZrvExceptDb, ServerUserExceptionAndUniqueKeyGetDisplayTexts) {
    Exec("create exception E_NO_DATA 'Нет данных'");
    Exec("create procedure P_FAIL as begin exception E_NO_DATA 'Нет данных & 1001'; end");
    Exec("create table U (ID integer not null primary key)");
    Exec("insert into U values (1)");
    // The returned text is ignored here; the hook is wanted for its change to e, which both catch
    // blocks then read through what().
    db.OnError = [](EDbError& e) { DbErrorDisplayText(e); };

    TIBCQueryEx sp(&db);
    sp.SetTransaction(&trWrite);
    sp.SetSQL("execute procedure P_FAIL");
    try {
        sp.ExecSQL();
        FAIL();
    } catch (const EDbError& e) {
        TDbExcept d;
        ASSERT_TRUE(IsDbExcept(e, d)) << e.what();
        EXPECT_EQ(d.Name, "E_NO_DATA");
        EXPECT_EQ(d.Text, "Нет данных");
        EXPECT_EQ(d.Params, "& 1001");
        // rfind with position 0 can match only at the start, so this is a prefix test that leaves
        // the procedure position in the tail open.
        EXPECT_EQ(std::string(e.what()).rfind("Нет данных\r\n--original--\r\nexception ", 0), 0u) << e.what();
    }

    TIBCQueryEx ins(&db);
    ins.SetTransaction(&trWrite);
    ins.SetSQL("insert into U values (:ID)");
    try {
        // ID 1 is already in U from the setup insert, so the primary key rejects this row.
        ins.ExecWP({1});
        FAIL();
    } catch (const EDbError& e) {
        std::string m = e.what();
        const std::string head = "Запись не уникальна. В таблице уже имеется запись с данным ключем.\r\n--original--\r\n";
        ASSERT_EQ(m.rfind(head, 0), 0u) << m;
        EXPECT_NE(m.find("violation of PRIMARY or UNIQUE KEY constraint", head.size()), std::string::npos) << m;
    }
}

}  // namespace
}  // namespace lgx
