/*
 * Builds typed export outcomes and folds several into one. Done, NoData and Failure each fill a
 * fresh outcome. Append then merges a later one by weight, while Supersede lets it win outright.
 * Both move the later outcome's files and notes over through one helper, so the lists grow in call
 * order.
 */
#include "infra/export_outcome.h"

#include <iterator>

#include "infra/text_utils.h"

namespace lgx {

namespace {

// How grave an outcome is when several are merged: an empty period weighs
// less than written files, any failure more than both.
int Gravity(const ExportOutcome& o) {
    switch (o.Class) {
        case TOutcomeClass::Ok: return 1;
        // The failed step separates the two kinds: a harmless empty period yields to Ok, while
        // missing required data outweighs it.
        case TOutcomeClass::NoData: return o.Failed() ? 2 : 0;
        case TOutcomeClass::Error: return 3;
        case TOutcomeClass::DeliveryFailed: return 4;
    }
    return 3;
}

void AddFiles(ExportOutcome& to, ExportOutcome& from) {
    to.Files.insert(to.Files.end(), std::make_move_iterator(from.Files.begin()),
                    std::make_move_iterator(from.Files.end()));
    if (!from.OutputName.empty()) to.OutputName = std::move(from.OutputName);
    to.Notes.insert(to.Notes.end(), std::make_move_iterator(from.Notes.begin()),
                    std::make_move_iterator(from.Notes.end()));
}

}  // namespace

std::string_view OutcomeClassName(TOutcomeClass c) {
    switch (c) {
        case TOutcomeClass::Ok: return "ok";
        case TOutcomeClass::NoData: return "no_data";
        case TOutcomeClass::Error: return "error";
        case TOutcomeClass::DeliveryFailed: return "delivery_failed";
    }
    return "error";
}

ExportOutcome ExportOutcome::Done(std::string message, std::vector<TWrittenFile> files, std::string outputName) {
    ExportOutcome o;
    o.Message = std::move(message);
    o.Files = std::move(files);
    o.OutputName = std::move(outputName);
    return o;
}

ExportOutcome ExportOutcome::NoData(std::string message) {
    ExportOutcome o;
    o.Class = TOutcomeClass::NoData;
    o.Message = std::move(message);
    return o;
}

ExportOutcome ExportOutcome::Failure(std::string_view step, std::string message, TOutcomeClass cls) {
    ExportOutcome o;
    o.Class = cls;
    o.Message = std::move(message);
    o.FailedStep = step;
    return o;
}

bool ExportOutcome::Failed() const {
    return Class == TOutcomeClass::Error || Class == TOutcomeClass::DeliveryFailed || !FailedStep.empty();
}

void ExportOutcome::Append(ExportOutcome next) {
    // Taken before Message changes below. A fresh outcome is Ok with weight 1, so without this
    // flag a first NoData of weight 0 would lose and the result would stay Ok.
    const bool empty = Message.empty() && Files.empty() && !Failed();
    Message = Message.empty() ? std::move(next.Message) : Message + ". " + next.Message;
    // On a tie the earlier class and step stay, so the first of two Error outcomes names the
    // failed step.
    if (empty || Gravity(next) > Gravity(*this)) {
        Class = next.Class;
        FailedStep = std::move(next.FailedStep);
    }
    AddFiles(*this, next);
}

// No weights are compared, so a later Ok clears an earlier failure.
void ExportOutcome::Supersede(ExportOutcome next) {
    Message = std::move(next.Message);
    Class = next.Class;
    FailedStep = std::move(next.FailedStep);
    AddFiles(*this, next);
}

bool NamesError(std::string_view text) { return AnsiUpperCase(text).find("ОШИБКА") != std::string::npos; }

// "Ошибка записи" stays as it is, "нет файла" becomes "Ошибка : нет файла".
std::string AsFailureText(const std::string& message) { return NamesError(message) ? message : "Ошибка : " + message; }

std::string FileListName(const std::vector<TWrittenFile>& files) {
    std::string name;
    for (const TWrittenFile& f : files) name += (name.empty() ? "" : ", ") + f.Path;
    return name;
}

}  // namespace lgx
