// The operations query's text and macros as the builder makes them (no database).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "infra/errors.h"
#include "selection/sql_templates.h"
#include "selection_fixture.h"

namespace lgx::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Checks the SQL statement that the builder makes from a pattern's export objects, without running
// it. Each test loads one or more object descriptions into a PatternSelection, sets option flags,
// calls CreateSQL and then inspects the statement text, the macro values, the log or the error.
// The flags must be set before CreateSQL, though they may follow Load. Macro names mostly end in
// the object's position in the loaded list, so DOCTYPE2 belongs to the third object even when an
// earlier one was skipped. Where the text and a macro are both checked, the text still holds the
// placeholder and the value is kept beside it.
std::string Sale(const std::string& deps = "900", const std::string& extra = "") {
    return Obj("DOCTYPE=\"40\" DEPSTR=\"" + deps + "\" " + extra);
}

// An empty DEPSTR skips the object quietly, unlike a missing DEPSTR, which is an error. With all
// objects skipped the statement is empty, but the build still logs its normal end with a count of
// 0.
TEST(QueryBuilder, ObjectsWithoutDepartmentsGiveAnEmptyStatement) {
    PatternSelection p;
    p.Load({Obj(R"(DOCTYPE="1" DEPSTR="")"), Obj(R"(DOCTYPE="40" DEPSTR="")")});
    p.sel.CreateSQL();
    EXPECT_EQ(p.sel.qrData.SQL(), "");
    ASSERT_EQ(p.log.size(), 2u);
    EXPECT_EQ(p.log[0], "Производится формирование Sql запроса ...");
    EXPECT_EQ(p.log[1], "   Выполнено  (0 опер.)");
}

TEST(QueryBuilder, ItemDetailSplitsAfterTheNinthSubQuery) {
    // Twelve objects need eleven joints between their sub-queries. With item detail one joint
    // becomes the break mark, leaving 10 UNION ALL; without it all 11 are UNION ALL.
    for (bool itemDetail : {true, false}) {
        PatternSelection p;
        p.params.TO_Meds = itemDetail;
        std::vector<std::string> objs;
        for (int k = 0; k < 12; ++k) objs.push_back(Obj(R"(DOCTYPE="1" DEPSTR="900")"));
        p.Load(objs);
        p.sel.CreateSQL();
        const std::string& sql = p.sel.qrData.SQL();
        EXPECT_EQ(p.log.back(), "   Выполнено  (12 опер.)");
        if (itemDetail) {
            ASSERT_EQ(Count(sql, " #BREAK# "), 1u);
            EXPECT_EQ(Count(sql, " UNION ALL \r"), 10u);
            // The part before the mark must hold objects 0 to 8, nine sub-queries, so OBJ_ID 8 is
            // in it and OBJ_ID 9 is not.
            const std::string before = sql.substr(0, sql.find(" #BREAK# "));
            EXPECT_THAT(before, HasSubstr("cast(8 as smallint) as OBJ_ID"));
            EXPECT_THAT(before, Not(HasSubstr("cast(9 as smallint) as OBJ_ID")));
        } else {
            EXPECT_EQ(Count(sql, "#BREAK#"), 0u);
            EXPECT_EQ(Count(sql, " UNION ALL \r"), 11u);
        }
    }
}

TEST(QueryBuilder, SkippedObjectKeepsItsIndex) {
    PatternSelection p;
    p.Load({Obj(R"(DOCTYPE="1" DEPSTR="900")"), Obj(R"(DOCTYPE="11" DEPSTR="")"), Obj(R"(DOCTYPE="11" DEPSTR="900")")});
    p.sel.CreateSQL();
    const std::string& sql = p.sel.qrData.SQL();
    // OBJ_ID is the position in the loaded list, not a running number of the sub-queries made. The
    // object at position 1 is skipped, so the values go from 0 straight to 2; renumbering would
    // tie rows to the wrong object.
    EXPECT_THAT(sql, StartsWith("select cast(0 as smallint) as OBJ_ID, "));
    EXPECT_THAT(sql, HasSubstr("cast(2 as smallint) as OBJ_ID"));
    EXPECT_THAT(sql, Not(HasSubstr("cast(1 as smallint) as OBJ_ID")));
    EXPECT_EQ(p.Macro("DOCTYPE0"), " and TRD.DOCTYPE=1 ");
    EXPECT_EQ(p.Macro("DOCTYPE2"), " and TRD.DOCTYPE=11 ");
    EXPECT_FALSE(p.HasMacro("DOCTYPE1"));
    // Built with empty department filters, which the run fills in.
    EXPECT_EQ(Count(sql, "/*DEPSTR0 TR.DEP_ID*/1=0/*DEPSTR0*/"), 1u);
    // Until the run replaces it, the condition between the marks is 1=0 and selects nothing. The
    // opening mark carries the object's index and the column to filter on, so the exact text of
    // the marks matters.
    EXPECT_EQ(Count(sql, "/*DEPSTR2 TR.DEP_ID*/1=0/*DEPSTR2*/"), 1u);
    EXPECT_EQ(Count(sql, "/*DEPSTR1"), 0u);
    EXPECT_EQ(p.Macro("SDOCTYPE2"), "cast(11 as smallint) as DOCTYPE,");
    EXPECT_EQ(p.Macro("RECTYPE"), " trd.rectype=1");
}

// A minus before the first number turns the whole list into an exclusion and is dropped from the
// number: -5,7 becomes not in (5,7). Without the attribute the macro is still set, to a single
// space, so its placeholder can be replaced.
TEST(QueryBuilder, PartnerFilter) {
    PatternSelection p;
    p.Load({Obj(R"(DOCTYPE="1" DEPSTR="900" CONTRSTR="-5,7")"), Obj(R"(DOCTYPE="1" DEPSTR="900" CONTRSTR="5,7")"),
            Obj(R"(DOCTYPE="1" DEPSTR="900")"), Obj(R"(DOCTYPE="-3" DEPSTR="900" CONTRSTR="9001")")});
    p.sel.CreateSQL();
    EXPECT_EQ(p.Macro("CONTRSTR0"), " and not (PRN.PARTNER_ID in (5,7)) ");
    EXPECT_EQ(p.Macro("CONTRSTR1"), " and (PRN.PARTNER_ID in (5,7)) ");
    EXPECT_EQ(p.Macro("CONTRSTR2"), " ");
    EXPECT_EQ(p.Macro("CONTRSTR3"), " and (PRN.PARTNER_ID in (9001)) ");
}

// An object with operation code 97 is skipped unless mixed payments are separated. It then leaves
// no macro and no department mark, and the logged count falls from 2 to 1.
TEST(QueryBuilder, MixedPaymentOperationNeedsSeparation) {
    for (bool sep : {false, true}) {
        PatternSelection p;
        p.params.CombyPaySep = sep;
        p.Load({Obj(R"(DOCTYPE="40" DEPSTR="900" КодОперацииВК="97")"), Obj(R"(DOCTYPE="1" DEPSTR="900")")});
        p.sel.CreateSQL();
        EXPECT_EQ(p.HasMacro("DOCTYPE0"), sep);
        EXPECT_EQ(Count(p.sel.qrData.SQL(), "/*DEPSTR0 "), sep ? 1u : 0u);
        EXPECT_EQ(p.log.back(), sep ? "   Выполнено  (2 опер.)" : "   Выполнено  (1 опер.)");
        if (sep) {
            EXPECT_EQ(p.Macro("DOCTYPE0"), " and (TRD.DOCTYPE=40 )");
        }
    }
}

// Operations -4 and -5 take part only with the separation on. Three sub-queries are then joined by
// two UNION ALL, with one condition each for subtypes 47 and 48; otherwise only the first object
// remains and nothing is joined.
TEST(QueryBuilder, AdvanceOperationsNeedMixedPaymentSeparation) {
    for (bool sep : {false, true}) {
        PatternSelection p;
        p.params.CombyPaySep = sep;
        p.Load({Obj(R"(DOCTYPE="1" DEPSTR="900")"), Obj(R"(DOCTYPE="-4" DEPSTR="900" КодОперацииВК="95")"),
                Obj(R"(DOCTYPE="-5" DEPSTR="900")")});
        p.sel.CreateSQL();
        const std::string& sql = p.sel.qrData.SQL();
        EXPECT_EQ(Count(sql, " UNION ALL "), sep ? 2u : 0u);
        EXPECT_EQ(Count(sql, "and TRD.SUBTYPE=47"), sep ? 1u : 0u);
        EXPECT_EQ(Count(sql, "and TRD.SUBTYPE=48"), sep ? 1u : 0u);
        EXPECT_EQ(Count(sql, "/*DEPSTR2 TR.DEP_ID*/"), sep ? 1u : 0u);
    }
}

// Given alone, 310 and 319 become the document type itself, and for 310 the subtype filter is left
// empty. The list 312,313 keeps document type 20 and filters on the subtype instead.
TEST(QueryBuilder, WriteOffSubtypes) {
    PatternSelection p;
    p.Load({Obj(R"(DOCTYPE="20" DEPSTR="900" SPISSTR="310")"), Obj(R"(DOCTYPE="20" DEPSTR="900" SPISSTR="312,313")"),
            Obj(R"(DOCTYPE="20" DEPSTR="900" SPISSTR="319")")});
    p.sel.CreateSQL();
    EXPECT_EQ(p.Macro("DOCTYPE0"), " and TRD.DOCTYPE=310");
    EXPECT_EQ(p.Macro("SPISSTR0"), "");
    EXPECT_EQ(p.Macro("DOCTYPE1"), " and TRD.DOCTYPE=20 ");
    EXPECT_EQ(p.Macro("SPISSTR1"), " and (TRD.SUBTYPE in (312,313)) ");
    EXPECT_EQ(p.Macro("DOCTYPE2"), " and TRD.DOCTYPE=319");
}

TEST(QueryBuilder, SymmetricPairSharesTheBaseSideMacros) {
    PatternSelection p;
    const std::string sym = R"(ОбработатьСимметричныйТипДвижения="ДА")";
    p.Load({Obj(R"(DOCTYPE="2" DEPSTR="900")", sym), Obj(R"(DOCTYPE="12" DEPSTR="900")", sym)});
    p.sel.CreateSQL();
    // Both types of the pair are read by one condition. DTSIMM then holds the opposite type of
    // each object, 12 for the object of type 2 and 2 for that of type 12, while SDOCTYPE keeps the
    // object's own type.
    EXPECT_EQ(p.Macro("DOCTYPE0"), " and TRD.DOCTYPE in (2,12) ");
    EXPECT_EQ(p.Macro("DTSIMM0"), "12");
    EXPECT_EQ(p.Macro("DTSIMM1"), "2");
    EXPECT_EQ(p.Macro("SDOCTYPE0"), "cast(2 as smallint) as DOCTYPE,");
    EXPECT_EQ(p.Macro("SDOCTYPE1"), "cast(12 as smallint) as DOCTYPE,");
    // One shared macro: the later object's values apply to both sub-queries.
    EXPECT_EQ(p.Macro("DTBSIMM"), "12");
    EXPECT_EQ(p.Macro("DOC_ID"), "MAX(TRD.DOC_ID) as DOC_ID ,");
    // The placeholder has no index, so it occurs in the text as often as in the template, once
    // over for each of the two objects. The count is taken from the template so that a change
    // there does not break the test.
    EXPECT_EQ(Count(p.sel.qrData.SQL(), "&DTBSIMM"), 2 * Count(std::string(sqltpl::qrSYM), "&DTBSIMM"));
    EXPECT_FALSE(p.HasMacro("DTBSIMM0"));
}

TEST(QueryBuilder, RetailFilters) {
    PatternSelection p;
    p.params.DetailKKM = true;
    p.params.DetailUser = true;
    p.Load({Obj(R"(DOCTYPE="40" DEPSTR="900" PAYMENTSSTR="1,2" SALETYPESSTR="2" KKMSTR_EXCLUDE="-7,8")", "",
                "<ИсключитьВозвраты>Да</ИсключитьВозвраты>"),
            Obj(R"(DOCTYPE="-1" DEPSTR="900" PAYMENTSSTR="1" KKMSTR_EXCLUDE="7")"),
            Obj(R"(DOCTYPE="1" DEPSTR="900" PAYMENTSSTR="1")")},
           R"(СуммКомпЗап="Да")");
    p.sel.CreateSQL();
    // The child element that excludes returns adds the subtype <> 42 condition to the plain
    // document type.
    EXPECT_EQ(p.Macro("DOCTYPE0"), " and (TRD.DOCTYPE=40  and TRD.SUBTYPE<>42)");
    // The column carries the operation code rather than the document type 40. With two payment
    // kinds in the list the code is 99.
    EXPECT_EQ(p.Macro("SDOCTYPE0"), "cast(99 as smallint) as DOCTYPE,");
    EXPECT_EQ(p.Macro("PAYMENTSSTR0"), " and (TRD.PAYMENT_ID in (1,2)) ");
    EXPECT_EQ(p.Macro("SALETYPESSTR0"), " and (TRD.SALETYPE_ID in (2)) ");
    // The cash register list is an exclusion whatever its sign: -7,8 gives not in (7,8) here, and
    // plain 7 gives not in (7) for the second object.
    EXPECT_EQ(p.Macro("KKMSEXCLUDESTR0"), " and not (TRD.kkm_id in (7,8)) ");
    EXPECT_EQ(p.Macro("FKKM0"), "TRD.KKM_ID,");
    EXPECT_EQ(p.Macro("GRKKM0"), "TRD.KKM_ID,");
    EXPECT_EQ(p.Macro("GUSER0"), "36,");
    EXPECT_THAT(p.Macro("FUSER0"), HasSubstr("U.USER_NAME"));
    // Operation -1 filters on other columns than operation 40: the payment through BL and the cash
    // register through KS, instead of through TRD.
    EXPECT_EQ(p.Macro("PAYMENTSSTR1"), " and (BL.PAYMENT in (1)) ");
    EXPECT_EQ(p.Macro("KKMSEXCLUDESTR1"), " and not (KS.kkm_id in (7)) ");
    // User detail is on, but an object of type 1 gets a typed null in this column. Sub-queries
    // joined by UNION ALL need the same columns in the same order.
    EXPECT_EQ(p.Macro("FUSER2"), "cast(null as varchar(60)) as USER_NAME,");
    EXPECT_EQ(p.Macro("RECTYPE"), " trd.rectype in (1,2)");
    // Receipt payment filters for the detail queries, by object index.
    EXPECT_EQ(p.sel.FObjPayments.size(), 2u);
    // Written against BL.PAYMENT even though this object's own macro uses TRD.PAYMENT_ID. The
    // third object also has a payment list, but its type is 1, so it has no entry and the size is
    // 2.
    EXPECT_EQ(p.sel.FObjPayments[0], " and (BL.PAYMENT in (1,2)) ");
    EXPECT_EQ(p.sel.FObjPayments[1], " and (BL.PAYMENT in (1)) ");
}

// The payment filter of an object must also limit the receipts from which categories are read.
// Without a payment list the macro is an empty string, so categories come from receipts of any
// payment.
TEST(QueryBuilder, ReceiptCategoriesFollowThePaymentFilter) {
    PatternSelection p;
    p.params.DetailCat = true;
    p.Load({Sale("900", R"(PAYMENTSSTR="1")"), Sale("900")});
    p.sel.CreateSQL();
    EXPECT_EQ(p.Macro("BL_PAYMENTSSTR0"), " and (BL.PAYMENT in (1)) ");
    EXPECT_EQ(p.Macro("BL_PAYMENTSSTR1"), "");
}

// With item detail on, a payment filter on operation -2 must end the build with an error naming
// the macro, not produce a statement that silently ignores the filter.
TEST(QueryBuilder, PaymentFilterWithoutReceiptWrapperStopsTheBuild) {
    PatternSelection p;
    p.params.TO_Meds = true;
    p.Load({Obj(R"(DOCTYPE="-2" DEPSTR="900" PAYMENTSSTR="1")")});
    try {
        p.sel.CreateSQL();
        FAIL() << "no error";
    } catch (const ELgxError& e) {
        EXPECT_THAT(e.what(), StartsWith("Ошибка подготовки запроса : "));
        EXPECT_THAT(e.what(), HasSubstr("BL_PAYMENTSSTR0"));
    }
}

TEST(QueryBuilder, WrappersByCode) {
    // Each row switches on one of the three options and gives a fragment that only the expected
    // wrapper should contribute. Codes 71 and 72, for example, differ just in the direction of the
    // quantity comparison.
    struct Case {
        bool meds, invoice, cat;
        const char* attrs;
        const char* expect;
    } cases[] = {
        {true, false, false, R"(DOCTYPE="3" DEPSTR="900")", "cast(D.REF_ID as BIGINT) as DOC_ID_REF"},
        {true, false, false, R"(DOCTYPE="19" DEPSTR="900" КодОперацииВК="71")", "DI_REF.QTTY>DI.QTTY"},
        {true, false, false, R"(DOCTYPE="19" DEPSTR="900" КодОперацииВК="72")", "DI_REF.QTTY<DI.QTTY"},
        {true, false, false, R"(DOCTYPE="11" DEPSTR="900" КодОперацииВК="73")", "I_REF.MED_ID=I.MED_ID"},
        {true, false, false, R"(DOCTYPE="40" DEPSTR="900")", "BL.CACHE_PAY as MED_NAL_PAY_SUM"},
        {true, false, false, R"(DOCTYPE="40" DEPSTR="900" КодОперацииВК="93")", "D.SUBTYPE = 42"},
        {true, false, false, R"(DOCTYPE="1" DEPSTR="900")", "cast(null as BIGINT) as DOC_ID_REF"},
        {false, true, false, R"(DOCTYPE="11" DEPSTR="900")", "IPRT.PART_ID as INVOICE_DOCID"},
        {false, true, false, R"(DOCTYPE="1" DEPSTR="900")", "cast(null as BigInt) as INVOICE_DOCID"},
        {false, true, false, R"(DOCTYPE="19" DEPSTR="900" КодОперацииВК="71")", "DI_REF.QTTY>DI.QTTY"},
        {false, false, true, R"(DOCTYPE="40" DEPSTR="900")", "select distinct TOVD.*, IPRT.CAT_ID"},
        {false, false, true, R"(DOCTYPE="-1" DEPSTR="900")", "cast(null as Smallint) as CAT_ID"},
        {false, false, true, R"(DOCTYPE="19" DEPSTR="900" КодОперацииВК="72")", "DI_REF.QTTY<DI.QTTY"},
    };
    for (auto& c : cases) {
        PatternSelection p;
        p.params.TO_Meds = c.meds;
        p.params.ExpenseInvoice = c.invoice;
        p.params.DetailCat = c.cat;
        p.Load({Obj(c.attrs)});
        p.sel.CreateSQL();
        EXPECT_THAT(p.sel.qrData.SQL(), HasSubstr(c.expect)) << c.attrs;
        // A wrapper encloses the object's main query at this placeholder. If it were left in the
        // text, the inner query would not have been inserted.
        EXPECT_THAT(p.sel.qrData.SQL(), Not(HasSubstr("&MAIN"))) << c.attrs;
    }
}

TEST(QueryBuilder, ExternalCodeInEveryItemSubQuery) {
    PatternSelection p;
    p.params.TO_Meds = true;
    p.params.ExtDicInfo = true;
    p.Load({Obj(R"(DOCTYPE="1" DEPSTR="900")"), Obj(R"(DOCTYPE="3" DEPSTR="900")"), Sale(),
            Obj(R"(DOCTYPE="-4" DEPSTR="900" КодОперацииВК="95")")});
    // Set after Load but still before CreateSQL. With the flag off, the -4 object would be left
    // out and the counts below would cover fewer sub-queries.
    p.params.CombyPaySep = true;
    p.sel.CreateSQL();
    const std::string& sql = p.sel.qrData.SQL();
    EXPECT_EQ(Count(sql, " as EXT_CODE"), 3u);
    EXPECT_EQ(Count(sql, "EM.EXT_CODE"), 1u);
    // The external dictionary is joined only once although four objects were loaded. The check
    // after it makes sure that no sub-query keeps an unreplaced placeholder.
    EXPECT_EQ(Count(sql, "EXT_MEDICINE EM"), 1u);
    EXPECT_EQ(Count(sql, "&EXTDIC"), 0u);
}

// Three cases: document with sums gives 1 and 1, document without sums gives 1 and 0, and no
// document gives 0 and null. The null is cast to smallint so that the column has the same type in
// each sub-query.
TEST(QueryBuilder, DocumentTotalColumns) {
    PatternSelection p;
    p.params.TO_Meds = true;
    p.Load({Obj(R"(DOCTYPE="1" DEPSTR="900")", R"(Документ="ДА" ДокументСуммы="ДА")"),
            Obj(R"(DOCTYPE="1" DEPSTR="900")", R"(Документ="ДА")"), Obj(R"(DOCTYPE="1" DEPSTR="900")")});
    p.sel.CreateSQL();
    EXPECT_EQ(p.Macro("DOCTOTAL0"), "cast(1 as smallint) as DOC_TOTAL, cast(1 as smallint) as DOC_TOTAL_SUM,");
    EXPECT_EQ(p.Macro("DOCTOTAL1"), "cast(1 as smallint) as DOC_TOTAL, cast(0 as smallint) as DOC_TOTAL_SUM,");
    EXPECT_EQ(p.Macro("DOCTOTAL2"), "cast(0 as smallint) as DOC_TOTAL,cast(null as smallint) as DOC_TOTAL_SUM,");
}

// Codes 71 and 72 replace type 19 in the DOCTYPE column, which keeps the two results apart. Their
// comparisons are strict and opposite, so a row with equal quantities belongs to neither.
TEST(QueryBuilder, InventoryDifferencesWithoutItemDetail) {
    PatternSelection p;
    p.Load({Obj(R"(DOCTYPE="19" DEPSTR="900" КодОперацииВК="71")"), Obj(R"(DOCTYPE="19" DEPSTR="900" КодОперацииВК="72")")});
    p.sel.CreateSQL();
    EXPECT_EQ(p.Macro("SDOCTYPE0"), "cast(71 as smallint) as DOCTYPE,");
    EXPECT_EQ(p.Macro("INVENT_TYPE0"), " and DI_REF.QTTY>DI.QTTY ");
    EXPECT_EQ(p.Macro("INVENT_TYPE1"), " and DI_REF.QTTY<DI.QTTY ");
    EXPECT_THAT(p.sel.qrData.SQL(), HasSubstr("INVENTSTOCK DI_REF"));
}

// CreateSQL changes the loaded document: an object without an operation code receives the derived
// one as an attribute. Two payment kinds give 99 and a single one gives 98; the space after the
// comma in the list is accepted.
TEST(QueryBuilder, OperationCodeIsWrittenOntoTheObject) {
    PatternSelection p;
    p.Load({Sale("900", R"(PAYMENTSSTR="1, 2")"), Sale("900", R"(PAYMENTSSTR="1")")});
    p.sel.CreateSQL();
    auto objs = p.doc.child("BUHPATTERN").child("ОбъектыВыгрузки");
    EXPECT_STREQ(objs.first_child().attribute("КодОперацииВК").value(), "99");
    EXPECT_STREQ(objs.last_child().attribute("КодОперацииВК").value(), "98");
}

TEST(QueryBuilder, Errors) {
    // Most rows hold a value that is not a comma-separated list of integers: a separator other
    // than a comma, an empty item, a doubled or lone minus, a quote. The values go into the
    // statement as text, so they must be refused before it is built. Types -7 and 0 are
    // well-formed numbers but unknown operations.
    struct Case {
        std::string object;
        const char* message;
    } cases[] = {
        {"<Объект DOCTYPE=\"1\" DEPSTR=\"900\"/>", "Ошибка подготовки запроса : Не найден узел Операция"},
        {Obj(R"(DOCTYPE="1")"), "Ошибка подготовки запроса : Не найден атрибут DEPSTR"},
        {Obj(R"(DEPSTR="900")"), "Ошибка подготовки запроса : Не найден атрибут DOCTYPE"},
        {Obj(R"(DOCTYPE="1" DEPSTR="900" CONTRSTR="1) or (1=1")"),
         "Ошибка подготовки запроса : Недопустимое значение атрибута CONTRSTR объекта выгрузки 0 (Объект): "
         "\"1) or (1=1\" (ожидается список целых чисел через запятую)"},
        {Obj(R"(DOCTYPE="1" DEPSTR="900" CONTRSTR="-")"), "атрибута CONTRSTR"},
        {Obj(R"(DOCTYPE="40" DEPSTR="900" PAYMENTSSTR="1;2")"), "атрибута PAYMENTSSTR"},
        {Obj(R"(DOCTYPE="40" DEPSTR="900" SALETYPESSTR="1,,2")"), "атрибута SALETYPESSTR"},
        {Obj(R"(DOCTYPE="40" DEPSTR="900" KKMSTR_EXCLUDE="--1")"), "атрибута KKMSTR_EXCLUDE"},
        {Obj(R"(DOCTYPE="20" DEPSTR="900" SPISSTR="312 313")"), "атрибута SPISSTR"},
        {Obj(R"(DOCTYPE="20" DEPSTR="900'")"), "атрибута DEPSTR"},
        {Obj(R"(DOCTYPE="$14" DEPSTR="900")"), "атрибута DOCTYPE"},
        {Obj(R"(DOCTYPE="1" DEPSTR="900" КодОперацииВК="x")"), "КодОперацииВК"},
        {Obj(R"(DOCTYPE="-7" DEPSTR="900")"),
         "Ошибка подготовки запроса : Неизвестный вид операции DOCTYPE=-7 объекта выгрузки 0 (Объект)"},
        {Obj(R"(DOCTYPE="0" DEPSTR="900")"), "Неизвестный вид операции DOCTYPE=0"},
    };
    for (auto& c : cases) {
        PatternSelection p;
        // One object per build, because the first error ends it. The index in the messages is
        // therefore 0.
        p.Load({c.object});
        try {
            p.sel.CreateSQL();
            // Records the failure without leaving the test, so the remaining rows are still tried.
            // Only ELgxError is caught; any other exception type fails the whole test.
            ADD_FAILURE() << "no error for " << c.object;
        } catch (const ELgxError& e) {
            // Checked separately because many rows give just the part of the message that names
            // the attribute, while the prefix must be there for all of them.
            EXPECT_THAT(e.what(), StartsWith("Ошибка подготовки запроса : ")) << c.object;
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.object;
        }
    }
}

}  // namespace
}  // namespace lgx::testing
