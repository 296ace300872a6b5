// The vocabulary of export patterns: every element and attribute name the
// program reads, with the default a missing attribute takes, and the fixed
// values some of them hold. Readers take names from here and never spell
// them themselves; the meaning of each value belongs to its reader.
//
// The tree:
//   BUHPATTERN (NAME VERSION EDIT_DATE OUTPATH DEPS PATTERNTYPE FILENAME)
//     Настройки            switches as attributes                  (required)
//     ОбъектыВыгрузки      one child per export object, any name   (required)
//       <object> (OBJID DOCTYPE DEPSTR КодОперацииВК PAYMENTSSTR ...)
//         Операция         settings and parameters as attributes   (required)
//         Содержание, Заголовок, ИсключитьВозвраты   element text
//     ПараметрыВыгрузки    output parameters as child elements     (required)
#pragma once

#include <string_view>

#include "pattern/xml_node.h"

namespace lgx::pv {

// --- yes/no words ---
inline constexpr std::string_view kYes = "Да";    // settings
inline constexpr std::string_view kNo = "Нет";
inline constexpr std::string_view kYesOp = "ДА";  // operation attributes, "Документы_..." free keys

// --- root ---
inline constexpr std::string_view kRoot = "BUHPATTERN";
inline constexpr TAttrDef kRootName{"NAME", ""};
inline constexpr TAttrDef kRootVersion{"VERSION", ""};
inline constexpr TAttrDef kRootEditDate{"EDIT_DATE", ""};
inline constexpr TAttrDef kRootOutPath{"OUTPATH", ""};
inline constexpr TAttrDef kRootDeps{"DEPS", ""};
inline constexpr TAttrDef kRootPatternType{"PATTERNTYPE", ""};
inline constexpr TAttrDef kRootFileName{"FILENAME", ""};  // expression

// Values of PATTERNTYPE.
inline constexpr std::string_view kTypeDbf = "DBF формат";
inline constexpr std::string_view kTypeXml1C = "XML формат 1С ver 8";
inline constexpr std::string_view kTypeXls = "XLS формат";
inline constexpr std::string_view kTypeTxt = "TXT формат";
inline constexpr std::string_view kTypeByDocuments = "ПоДокументам";

// --- settings: "Настройки" ---
inline constexpr std::string_view kSettings = "Настройки";
inline constexpr TIntAttrDef kTovInterval{"ИнтервалРасчетаТО", 0};
inline constexpr TAttrDef kDoCalc{"ДорассчитатьНедостающиеТО", kNo};
inline constexpr TAttrDef kDoReCalc{"ПересчитатьВсеТОзаПериод", kNo};
inline constexpr TAttrDef kNotControlDicLink{"НеПроверятьПривязки", kNo};
inline constexpr TAttrDef kSingleDepFile{"ОтдФайлНаОтдел", kNo};
inline constexpr TAttrDef kControlBorder{"КонтролироватьГраницыПериодаВыгрузки", kNo};
inline constexpr TAttrDef kDetailKkm{"ДетализироватьПоКассам", kYes};
inline constexpr TAttrDef kCombyPaySep{"ВыделитьКомбинированнуюОплату", kNo};
inline constexpr TAttrDef kGiftCardSep{"ВыделитьСуммыОплатПоПодарочнойКарте", kNo};
inline constexpr TAttrDef kExtDocInfo{"ДопИнфоПоДокументам", kYes};
inline constexpr TAttrDef kExtDicInfo{"НоменклатураПост", kNo};
inline constexpr TAttrDef kDetailUser{"ДетализироватьПоСотрудникам", kNo};
inline constexpr TAttrDef kExpenseInvoice{"РасходПоПриходнымНакладным", kNo};
inline constexpr TAttrDef kToMeds{"НоменклатураТО", kNo};
inline constexpr TAttrDef kDetailCat{"ДетализироватьПоКатегориям", kNo};
// Any value other than "Нет" switches the goods-report check off.
inline constexpr TAttrDef kNotCheckTo{"НеПроверятьТО", kNo};
inline constexpr TAttrDef kIgnoreBadTo{"ИгнорироватьНеактуальностьТО", kNo};
inline constexpr TAttrDef kSumCompRecords{"СуммКомпЗап", kNo};

// --- export objects: "ОбъектыВыгрузки" ---
inline constexpr std::string_view kObjects = "ОбъектыВыгрузки";
inline constexpr std::string_view kObjId = "OBJID";          // integer text, the object's position
inline constexpr std::string_view kDocType = "DOCTYPE";      // integer, required
inline constexpr std::string_view kDepStr = "DEPSTR";        // required; empty skips the object
inline constexpr std::string_view kOperCode = "КодОперацииВК";  // computed when absent
inline constexpr TAttrDef kPaymentsStr{"PAYMENTSSTR", ""};
inline constexpr TAttrDef kSaleTypesStr{"SALETYPESSTR", ""};
inline constexpr TAttrDef kKkmStrExclude{"KKMSTR_EXCLUDE", ""};
inline constexpr TAttrDef kContrStr{"CONTRSTR", ""};
inline constexpr TAttrDef kSpisStr{"SPISSTR", ""};

// Children of an export object.
inline constexpr std::string_view kOperation = "Операция";      // required
inline constexpr std::string_view kObjContent = "Содержание";   // text
inline constexpr std::string_view kObjTitle = "Заголовок";      // text
inline constexpr std::string_view kExcludeReturns = "ИсключитьВозвраты";  // text "Да"
// What the run searches for in the serialised export objects.
inline constexpr std::string_view kExcludeReturnsMark = "<ИсключитьВозвраты>Да";

// Attributes of "Операция".
inline constexpr TAttrDef kSymmetricMove{"ОбработатьСимметричныйТипДвижения", kNo};
inline constexpr TAttrDef kOpDocument{"Документ", kNo};
inline constexpr TAttrDef kOpDocumentSums{"ДокументСуммы", kNo};
inline constexpr std::string_view kSplitByVat = "ДелитьОперациюПоНДС";  // "ДА"; absent = once
// Operation parameters (besides these, "Свободный1" .. "Свободный40").
inline constexpr std::string_view kOperationParams[] = {
    "СуммаНДС20", "СуммаНДС18", "СуммаНДС10",      "СуммаНДС0",     "Сумма",
    "ДатаДокумента", "Содержание", "Комментарий",  "Договор",       "ДатаДоговора",
    "ВидыНоменклатуры", "ИдОперации", "ТипОперации", "КатегорияОперации", "Контрагент",
    "КонтрагентИНН", "КонтрагентКПП", "ДокументИтогиИд"};
inline constexpr std::string_view kOpFreePrefix = "Свободный";
inline constexpr int kOpFreeCount = 40;

// --- output parameters: "ПараметрыВыгрузки" ---
inline constexpr std::string_view kParams = "ПараметрыВыгрузки";
inline constexpr std::string_view kOther = "Прочие";  // free pairs child_attribute
inline constexpr std::string_view kDelivery = "Выгрузка";  // text
inline constexpr std::string_view kDeliveryFtp = "FTP";
inline constexpr std::string_view kDeliveryApi = "API";
inline constexpr std::string_view kDeliveryEmail = "EMAIL";

inline constexpr std::string_view kFtp = "FTP";
inline constexpr TAttrDef kFtpHost{"Host", ""};
inline constexpr TIntAttrDef kFtpPort{"Port", 21};  // 21 also for a text that is not an integer
inline constexpr TAttrDef kFtpUser{"User", ""};
inline constexpr TAttrDef kFtpPassword{"Password", ""};
inline constexpr TAttrDef kFtpDir{"Dir", ""};

inline constexpr std::string_view kStartInvent = "СтартоваяИнвентаризация";
inline constexpr TIntAttrDef kStartInventCode{"КодСправочника", -1000};  // also when the element is absent

inline constexpr std::string_view kMedKinds = "ВидТовара";       // text, comma list
inline constexpr std::string_view kKkmExclude = "ИсключитьККМ";  // text, comma list
inline constexpr std::string_view kExportCode = "КодВыгрузки";   // integer text
inline constexpr std::string_view kPharmacyCode = "КодАптеки";
inline constexpr std::string_view kAccountCode = "КодУчётный";

// Grouping: each child's name is an export variable.
inline constexpr std::string_view kGrouping = "Группировка";
inline constexpr std::string_view kGroupHeader = "Заголовок";  // expression
inline constexpr std::string_view kGroupFooter = "Подвал";     // expression
inline constexpr std::string_view kAggregates = "Агрегаты";    // required in a group
inline constexpr std::string_view kAggValue = "SVALUE";        // expression
inline constexpr std::string_view kAggType = "ATYPE";
inline constexpr std::string_view kAggSum = "СУММА";
inline constexpr std::string_view kAggMin = "МИН";
inline constexpr std::string_view kAggMax = "МАКС";

// TXT output.
inline constexpr std::string_view kHeader = "Заголовок";     // text, or lines "R"
inline constexpr std::string_view kLine = "R";
inline constexpr std::string_view kDocuments = "Документы";  // line template; "#" splits, "$" condition
inline constexpr char kLineBreakMark = '#';
inline constexpr char kConditionMark = '$';
inline constexpr std::string_view kFooter = "Подвал";
inline constexpr std::string_view kDecimalSeparator = "РазделительДробнойЧасти";
inline constexpr std::string_view kBooleanTexts = "ЗначениеЛогическихПолей";  // "yes/no"
inline constexpr std::string_view kEncoding = "Кодировка";
inline constexpr std::string_view kEncodingDefault = "WIN1251";
inline constexpr std::string_view kEncodingUtf8 = "UTF-8";
inline constexpr std::string_view kEncodingOem = "OEM";

// XLS output.
inline constexpr std::string_view kColumns = "Колонки";
inline constexpr TAttrDef kColName{"COLNAME", ""};
inline constexpr TAttrDef kColType{"COLTYPE", ""};
inline constexpr TAttrDef kColValue{"COLVALUE", ""};
inline constexpr TAttrDef kColFormat{"COLFORMAT", ""};
inline constexpr std::string_view kColString = "СТРОКА";
inline constexpr std::string_view kColSum = "СУММА";
inline constexpr std::string_view kColNumber = "ЧИСЛО";
inline constexpr std::string_view kColDate = "ДАТА";
inline constexpr std::string_view kColDateTime = "ДАТА_ВРЕМЯ";
inline constexpr std::string_view kSheet = "Лист";
inline constexpr std::string_view kSheetFirstRow = "ПерваяСтрокаДанных";
inline constexpr std::string_view kSheetFirstCol = "ПерваяКолонкаДанных";
inline constexpr std::string_view kSheetName = "НазваниеЛиста";

// DBF output.
inline constexpr std::string_view kFileType = "ТипФайла";
inline constexpr TIntAttrDef kDbfLevel{"LEVEL", 3};
inline constexpr TIntAttrDef kDbfLanguage{"LANGUAGE", 101};
inline constexpr int kDbfLanguageAnsi = 201;
inline constexpr std::string_view kOperationsFile = "ФайлОпераций";  // children "R", one per field
inline constexpr std::string_view kFieldName = "FNAME";
inline constexpr std::string_view kFieldType = "FTYPE";
inline constexpr std::string_view kFieldSize = "FSIZE";
inline constexpr std::string_view kFieldPrecision = "FPRECISION";
inline constexpr std::string_view kFieldKey = "FKEY";  // 1 = key field
inline constexpr std::string_view kFieldValue = "FVALUE";

// --- keys of the free-variable dictionary the program reads itself ---
inline constexpr std::string_view kFreeSheetFirstRow = "Лист_ПерваяСтрокаДанных";
inline constexpr std::string_view kFreeSheetFirstCol = "Лист_ПерваяКолонкаДанных";
inline constexpr std::string_view kFreeSheetName = "Лист_НазваниеЛиста";
inline constexpr std::string_view kFreeTransferSupplier = "Переброска_Поставщик";
inline constexpr std::string_view kFreeDocSwitches[] = {
    "Документы_ПриходОтПоставщика",       "Документы_ВозвратПоставщику",
    "Документы_ИзъятиеНаПереоценку",      "Документы_ПоступлениеПослеПереоценки",
    "Документы_ПередачаВДругойОтдел",     "Документы_ПоступлениеИзДругогОтдела",
    "Документы_СписаниеТовара",           "Документы_ОптовыйОтпуск",
    "Документы_ПродажаПокупателю"};
// The separator of free-variable keys: child name + "_" + attribute name.
inline constexpr std::string_view kFreeKeySeparator = "_";

// --- messages ---
inline constexpr std::string_view kWrongRoot = " Схема не предназначена для выгрузки данных в БП";

}  // namespace lgx::pv
