/*
 * Checks how the export results of several departments fold into one outcome holding a class, a
 * failed step, a message, the written files and an output name. Each table row starts from an
 * empty outcome and feeds its steps in order through Append or Supersede, then compares the whole
 * result. Append joins messages and lets the graver class win, while Supersede replaces the
 * message and class but keeps files already listed. The remaining tests cover when an outcome
 * counts as failed and how a text is marked as an error.
 */
#include "infra/export_outcome.h"

#include <gtest/gtest.h>

#include <vector>

namespace lgx {
namespace {

// The path goes into the message, the file list and the output name, so a merge that loses or
// mixes up one of the three shows in the comparison.
ExportOutcome Written(const std::string& path, int64_t records) {
    return ExportOutcome::Done("Файл сформирован успешно " + path, {{path, records}}, path);
}
// The class is NoData, yet this counts as a failure because a step is named; ExportOutcome::NoData
// gives the same class without failing.
ExportOutcome NoDataFailure() {
    return ExportOutcome::Failure(outcome_step::kSelection, "Ошибка. Нет данных для выгрузки", TOutcomeClass::NoData);
}
// No class is passed, so the default applies, which the tables below expect to be Error.
ExportOutcome WriterFailure() { return ExportOutcome::Failure(outcome_step::kWrite, "Ошибка : Строка 1 : диск полон"); }

// One department's outcome after the ones before: appended to them (a
// writer's result) or replacing their message (no data, a format).
struct Step {
    bool append;
    ExportOutcome outcome;
};

TEST(ExportOutcome, DepartmentsMergeIntoOneOutcome) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        TOutcomeClass cls;
        bool failed;
        std::string step;
        std::string message;
        std::vector<TWrittenFile> files;
        // The last file written wins: after a.txt and b.txt it is "/o/b.txt", and a later
        // department without data does not clear it.
        std::string outputName;
    } cases[] = {
        {"one file", {{true, Written("/o/a.txt", 3)}}, TOutcomeClass::Ok, false, "",
         "Файл сформирован успешно /o/a.txt", {{"/o/a.txt", 3}}, "/o/a.txt"},
        {"a file per department",
         {{true, Written("/o/a.txt", 3)}, {true, Written("/o/b.txt", 2)}},
         TOutcomeClass::Ok, false, "",
         "Файл сформирован успешно /o/a.txt. Файл сформирован успешно /o/b.txt",
         {{"/o/a.txt", 3}, {"/o/b.txt", 2}}, "/o/b.txt"},
        {"no data, then a file: fails with both texts",
         {{false, NoDataFailure()}, {true, Written("/o/b.txt", 2)}},
         TOutcomeClass::NoData, true, "selection",
         "Ошибка. Нет данных для выгрузки. Файл сформирован успешно /o/b.txt", {{"/o/b.txt", 2}}, "/o/b.txt"},
        {"a file, then no data: the file stays listed",
         {{true, Written("/o/a.txt", 3)}, {false, NoDataFailure()}},
         TOutcomeClass::NoData, true, "selection", "Ошибка. Нет данных для выгрузки", {{"/o/a.txt", 3}}, "/o/a.txt"},
        {"a writer failure outweighs no data",
         {{false, NoDataFailure()}, {true, WriterFailure()}, {true, Written("/o/c.txt", 1)}},
         TOutcomeClass::Error, true, "write",
         "Ошибка. Нет данных для выгрузки. Ошибка : Строка 1 : диск полон. Файл сформирован успешно /o/c.txt",
         {{"/o/c.txt", 1}}, "/o/c.txt"},
        {"a format without a writer replaces an empty department",
         {{false, NoDataFailure()}, {false, ExportOutcome::Done("Выгрузка не реализована")}},
         TOutcomeClass::Ok, false, "", "Выгрузка не реализована", {}, ""},
        {"an unknown format",
         {{false, ExportOutcome::Failure(outcome_step::kFormat, "Ошибка. Формат выгрузки не определен.")}},
         TOutcomeClass::Error, true, "format", "Ошибка. Формат выгрузки не определен.", {}, ""},
        {"an empty part beside written files is no failure",
         {{true, ExportOutcome::NoData("  Нет данных для выгрузки")}, {true, Written("/o/a.dbf", 4)}},
         TOutcomeClass::Ok, false, "", "  Нет данных для выгрузки. Файл сформирован успешно /o/a.dbf",
         {{"/o/a.dbf", 4}}, "/o/a.dbf"},
        // The word in a path is no failure.
        {"a file in a folder named Ошибка", {{true, Written("/o/Ошибка/a.txt", 3)}}, TOutcomeClass::Ok, false, "",
         "Файл сформирован успешно /o/Ошибка/a.txt", {{"/o/Ошибка/a.txt", 3}}, "/o/Ошибка/a.txt"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first Append onto this empty outcome must add no separator; later ones join with ".
        // ", as in "... /o/a.txt. Файл ...".
        ExportOutcome o;
        for (Step& s : c.steps) {
            if (s.append) o.Append(s.outcome);
            else o.Supersede(s.outcome);
        }
        EXPECT_EQ(o.Class, c.cls);
        EXPECT_EQ(o.Failed(), c.failed);
        // The step follows the graver failure, not the first one: "selection" gives way to "write"
        // once a writer error is appended, and a later success does not reset it.
        EXPECT_EQ(o.FailedStep, c.step);
        EXPECT_EQ(o.Message, c.message);
        EXPECT_EQ(o.Files, c.files);
        EXPECT_EQ(o.OutputName, c.outputName);
    }
}

// Class and failure are separate answers: "no_data" appears once as a plain result and once as a
// failure, so callers can't derive one from the other.
TEST(ExportOutcome, ClassesAndFailure) {
    struct Case {
        ExportOutcome outcome;
        const char* name;
        bool failed;
    } cases[] = {
        {ExportOutcome::Done("x"), "ok", false},
        {ExportOutcome::NoData("  Нет данных для выгрузки"), "no_data", false},
        {NoDataFailure(), "no_data", true},
        {WriterFailure(), "error", true},
        {ExportOutcome::Failure(outcome_step::kDelivery, "Ошибка выгрузки файлов", TOutcomeClass::DeliveryFailed),
         "delivery_failed", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome.Message);
        EXPECT_EQ(OutcomeClassName(c.outcome.Class), c.name);
        EXPECT_EQ(c.outcome.Failed(), c.failed);
    }
    // An error stays a failure even when no step was named.
    ExportOutcome error;
    error.Class = TOutcomeClass::Error;
    EXPECT_TRUE(error.Failed());
}

// The word "ошибка" is looked for anywhere in the text and in either case; the prefix is added
// just when it is absent, so a text that already names the error is not marked twice.
TEST(ExportOutcome, FailureTextNamesTheError) {
    EXPECT_EQ(AsFailureText("Список отделов пуст"), "Ошибка : Список отделов пуст");
    EXPECT_EQ(AsFailureText("ошибка записи"), "ошибка записи");
    EXPECT_EQ(AsFailureText("Данные не выгружены : ОШИБКА"), "Данные не выгружены : ОШИБКА");
}

}  // namespace
}  // namespace lgx
