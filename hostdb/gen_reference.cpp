// Reference data of the generated chain: firms, nodes, departments, partners with and
// without accounting codes, goods with their attributes, users and cash registers.
#include <string>
#include <vector>

#include "chain_model.h"

namespace hostdb {
namespace {

using lgx::Null;
using lgx::Value;

// The lists below are indexed modulo their length, so adding or reordering an entry renames goods,
// addresses or people throughout the data. The 25 substances serve twice: as the first part of a
// good's name and as its MNN.
const std::vector<std::string> kSubstances = {
    "Парацетамол", "Ибупрофен", "Аскорбиновая кислота", "Амоксициллин", "Лоратадин",
    "Омепразол", "Метформин", "Аторвастатин", "Цетиризин", "Дротаверин", "Ацетилцистеин",
    "Нимесулид", "Амброксол", "Лизиноприл", "Эналаприл", "Панкреатин", "Флуконазол",
    "Диклофенак", "Ксилометазолин", "Лоперамид", "Валидол", "Корвалол", "Активированный уголь",
    "Хлоргексидин", "Пантенол"};
const std::vector<std::string> kForms = {"таб.", "капс.", "р-р", "мазь", "спрей назал.", "сироп",
                                         "гель", "пор."};
const std::vector<std::string> kDoses = {"50мг", "100мг", "200мг", "250мг", "400мг", "500мг",
                                         "0,1%", "5%", "10мг/мл"};
const std::vector<std::string> kCities = {"Москва", "Тверь", "Клин", "Химки", "Подольск",
                                          "Коломна", "Серпухов", "Дубна"};
const std::vector<std::string> kStreets = {"Ленина", "Мира", "Садовая", "Школьная", "Лесная",
                                           "Полевая", "Советская", "Заречная"};
const std::vector<std::string> kSurnames = {"Иванова", "Петрова", "Смирнова", "Кузнецова",
                                            "Соколова", "Попова", "Лебедева", "Козлова",
                                            "Новикова", "Морозова"};

const std::vector<std::string> kInitials = {"А.В.", "Е.С.", "М.И.", "О.Н.", "Т.П.", "Н.Г."};

// Pads with zeros on the left: Num(7, 4) gives "0007". A longer number comes back whole, so a code
// can outgrow its width.
std::string Num(int64_t n, int width) {
    std::string s = std::to_string(n);
    return s.size() >= size_t(width) ? s : std::string(size_t(width) - s.size(), '0') + s;
}

}  // namespace

// c.months must be filled before the call, since the departments' INVENTDATE is the first day of
// its first month. Nearly all values are computed from loop indexes; random draws decide only the
// suppliers' PAYPERIOD and a good's NDS, divisor, vendor and price.
void GenerateReference(GenContext& g, Chain& c) {
    // A reference, not a copy: draws made here advance the context's own generator. One draw more
    // or less therefore changes everything random that follows for the same seed.
    auto& rng = g.rng;
    const int s = g.scale;
    // Integer division: scale 1 gives 2 firms, and a third appears at scale 10. The department
    // count must stay twice the node count, because the department loop gives each node two.
    const int depCount = 12 * s, nodeCount = 6 * s, firmCount = 2 + s / 10;

    auto& firms = g.Ins("FIRMS", {"FIRM_ID", "FIRM_NAME", "INN", "KPP", "OKPO", "UADDR"});
    for (int f = 1; f <= firmCount; ++f)
        firms.Row({f, "ООО \"Аптека-" + std::to_string(f) + "\"", "77" + Num(10000000 + f, 8),
                   "7701" + Num(f, 5), Num(40000000 + f, 8),
                   "г. " + kCities[size_t(f) % kCities.size()] + ", ул. Торговая, д. " + std::to_string(f)});

    auto& nodes = g.Ins("NODES", {"NODE_ID", "NODE_NAME", "ADDRESS"});
    for (int i = 1; i <= nodeCount; ++i) {
        // City and street use the same remainder on lists of equal length, so they go in fixed
        // pairs: node 9 gets Тверь, Мира, house 10.
        int n = GeneratedId(i);
        nodes.Row({n, "Аптека №" + std::to_string(n),
                   "г. " + kCities[size_t(n) % kCities.size()] + ", ул. " +
                       kStreets[size_t(n) % kStreets.size()] + ", д. " + std::to_string(n % 90 + 1)});
    }

    auto& deps = g.Ins("DEPARTMENT", {"DEP_ID", "DEP_NAME", "NODE_ID", "FIRM_ID", "INVENTDATE", "ISACTIVE"});
    // Used again for suppliers and clients after further Ins calls, so the reference has to stay
    // valid across them.
    auto& partners = g.Ins("PARTNERS", {"PARTNER_ID", "PARTNER_NAME", "FULL_NAME", "PARTNERTYPE",
                                        "BUH_CODE", "INN", "KPP", "OKPO", "PAYPERIOD", "CONTRACTNO",
                                        "CONTRACTDATE", "CODETYPE", "ADDRESS"});
    for (int i = 1; i <= depCount; ++i) {
        // i = 1 and 2 share the first node, 3 and 4 the second. The firm changes at every step, so
        // the two departments of a node belong to different firms: with two firms, i = 1 gets firm
        // 2 and i = 2 gets firm 1.
        int d = GeneratedId(i), node = GeneratedId((i + 1) / 2), firm = i % firmCount + 1;
        std::string name = (d % 2 ? "Торговый зал " : "Рецептурный отдел ") + std::to_string(node);
        deps.Row({d, name, node, firm, CivilDate(c.months.front().year, c.months.front().month, 1), 1});
        // Each department is also a partner of type 1 under its own id. INN and KPP repeat the
        // formulas of the FIRMS rows, so a change there has to be made here too.
        partners.Row({d, name, Null{}, 1, d % 7 == 0 ? Value() : Value("О" + Num(d, 4)),
                       "77" + Num(10000000 + firm, 8), "7701" + Num(firm, 5), Null{}, Null{}, Null{},
                       Null{}, Null{}, Null{}});
        c.deps.push_back(Department{d, node, {}, {}, {}, 0, 0});
    }

    const int supCount = 6 + s / 2;
    for (int i = 0; i < supCount; ++i) {
        // Departments, suppliers and clients share the PARTNERS ids. The ranges stay apart while
        // department ids remain below 50001 and there are at most 10000 suppliers.
        int id = 50001 + i;
        std::string name = "ООО \"Фармдистрибьютор-" + std::to_string(i + 1) + "\"";
        // The gaps run on separate cycles: i = 3 (50004) has no accounting code, i = 4 (50005) has
        // neither INN nor KPP, and i = 19 lacks all three. Days stop at 28 so that every month
        // accepts them.
        partners.Row({id, name, "Общество с ограниченной ответственностью " + name, 2,
                      i % 4 == 3 ? Value() : Value("П" + Num(id, 5)),
                      i % 5 == 4 ? Value() : Value("50" + Num(20000000 + i, 8)),
                      i % 5 == 4 ? Value() : Value("5001" + Num(i, 5)), Num(30000000 + i, 8),
                      int(rng.Range(0, 6)) * 10, "ДП-" + std::to_string(100 + i) + "/2023",
                      CivilDate(2023, 1 + i % 12, 1 + i % 28), i % 2 ? Value(i + 1) : Value(),
                      "г. " + kCities[size_t(i) % kCities.size()] + ", Промышленная ул., д. " + std::to_string(i + 3)});
        c.suppliers.push_back(id);
    }

    const int cliCount = 3 + s / 5;
    auto& contracts = g.Ins("CONTRACTS", {"CONTRACT_ID", "PARTNER_ID", "CONTRACTNO", "CONTRACTDATE", "CONTRACTNAME"});
    for (int i = 0; i < cliCount; ++i) {
        int id = 60001 + i;
        std::string name = i % 2 ? "ГБУЗ \"Больница №" + std::to_string(i + 1) + "\""
                                 : "ООО \"Медцентр-" + std::to_string(i + 1) + "\"";
        partners.Row({id, name, name, 3, i % 3 == 2 ? Value() : Value("К" + Num(id, 5)),
                      "77" + Num(30000000 + i, 8), "7702" + Num(i, 5), Null{}, 14, Null{}, Null{},
                      Null{}, "г. " + kCities[size_t(i + 3) % kCities.size()]});
        // One contract per client, so c.clients and c.contracts stay parallel: position 0 holds
        // client 60001 and contract 1.
        contracts.Row({i + 1, id, "ОП-" + std::to_string(i + 1) + "/24", CivilDate(2024, 1, 10 + i % 15),
                       "Договор поставки №ОП-" + std::to_string(i + 1)});
        c.clients.push_back(id);
        c.contracts.push_back(i + 1);
    }

    const std::vector<std::string> countries = {"Россия", "Германия", "Индия", "Словения",
                                                "Венгрия", "Франция", "Китай", "Беларусь"};
    auto& country = g.Ins("COUNTRY", {"COUNTRY_ID", "COUNTRY_NAME", "CODE"});
    for (size_t i = 0; i < countries.size(); ++i)
        country.Row({int(i + 1), countries[i], Num(int64_t(100 + i * 37), 3)});
    const int vendorCount = 20;
    auto& vendor = g.Ins("VENDOR", {"VENDOR_ID", "VENDOR_NAME", "COUNTRY_ID", "INN"});
    // Countries repeat every eight vendors, and v % 8 == 1 picks exactly those of country 1: only
    // vendors 1, 9 and 17 get an INN.
    for (int v = 1; v <= vendorCount; ++v)
        vendor.Row({v, "Фармзавод " + std::to_string(v), 1 + (v - 1) % int(countries.size()),
                    v % 8 == 1 ? Value("77" + Num(50000000 + v, 8)) : Value()});
    auto& units = g.Ins("UNITS", {"UNIT_ID", "UNIT_NAME", "OK_CODE", "UNITSCALE"});
    units.Row({1, "уп", "778", Dec(1000, 3)});
    units.Row({2, "шт", "796", Dec(1000, 3)});
    units.Row({3, "фл", "778", Dec(1000, 3)});
    units.Row({4, "тюб", "778", Dec(1000, 3)});
    units.Row({5, "блистер", "778", Dec(100, 3)});
    auto& tk = g.Ins("TRADEKIND", {"TK_ID", "TK_NAME"});
    tk.Row({1, "Лекарственные средства"});
    tk.Row({2, "Изделия медицинского назначения"});
    tk.Row({3, "Парафармацевтика"});
    auto& mk = g.Ins("MEDKIND", {"KIND_ID", "KIND_NAME"});
    mk.Row({1, "Рецептурные"});
    mk.Row({2, "Безрецептурные"});
    mk.Row({3, "Косметика"});
    mk.Row({4, "Подарочные карты"});
    auto& cats = g.Ins("CATEGORIES", {"CAT_ID", "CAT_NAME"});
    const std::vector<std::string> catNames = {"Основной ассортимент", "Сезонный товар",
                                               "Акционный товар", "Льготный отпуск",
                                               "Оптовые закупки", "Прочее"};
    for (size_t i = 0; i < catNames.size(); ++i) cats.Row({int(i + 1), catNames[i]});
    // The type decides which MEDPROPS column carries the value: none for 1, VAL_NUM for 2, VAL_STR
    // for 3, VAL_DATE for 4.
    auto& props = g.Ins("PROPS", {"PROP_ID", "PROP_NAME", "PROPTYPE"});
    props.Row({1, "Рецептурный", 1});
    props.Row({2, "Количество в упаковке", 2});
    props.Row({3, "Форма выпуска", 3});
    props.Row({4, "Дата регистрации", 4});

    auto& med = g.Ins("MEDICINE", {"MED_ID", "MED_NAME", "MED_FULLNAME", "ISGROUP", "PARENT_ID",
                                   "VENDOR_ID", "COUNTRY_ID", "UNIT_ID", "TK_ID", "KIND_ID",
                                   "VBARCODE", "GTIN", "MNN", "ISGV", "NDS"});
    const std::vector<std::string> groups = {"Обезболивающие", "Антибиотики", "Витамины",
                                             "Сердечно-сосудистые", "Медицинские изделия", "Подарочные карты"};
    // Groups are rows of MEDICINE too, with ISGROUP 1 and ids 1 to 6; goods start at 101. Ordinary
    // goods hang under groups 1 to 5, and the sixth is left to the gift cards.
    for (size_t i = 0; i < groups.size(); ++i)
        med.Row({int(i + 1), groups[i], Null{}, 1, Null{}, Null{}, Null{}, Null{}, Null{}, Null{},
                 Null{}, Null{}, Null{}, 0, Null{}});
    auto& build = g.Ins("MED_BUILD", {"MED_ID", "ARTICLE"});
    auto& ext = g.Ins("EXT_MEDICINE", {"CODETYPE", "MED_ID", "EXT_CODE"});
    auto& scodes = g.Ins("EXT_SCODES", {"EXT_CODE", "SCODE"});
    auto& medprops = g.Ins("MEDPROPS", {"MED_ID", "PROP_ID", "VAL_NUM", "VAL_STR", "VAL_DATE"});
    const int goodCount = 200 + 2 * s;
    for (int i = 0; i < goodCount; ++i) {
        int id = 101 + i;
        int roll = int(rng.Range(0, 99));
        // Rolls 0 to 54 give 10, 55 to 89 give 20 and 90 to 99 give 0: shares of 55, 35 and 10
        // percent.
        int nds = roll < 55 ? 10 : roll < 90 ? 20 : 0;
        // The second draw happens only when the first one hits, so goods use up different numbers
        // of draws. Pick returns a reference into the temporary vector; int() copies the number
        // before that vector is gone.
        int divisor = rng.Percent(15) ? int(rng.Pick(std::vector<int>{2, 5, 10})) : 1;
        int vendorId = int(rng.Range(1, vendorCount));
        // The parts advance at different speeds to vary the names: i = 10 gives "Ацетилцистеин
        // мазь 100мг №50".
        std::string name = kSubstances[size_t(i) % kSubstances.size()] + " " +
                           kForms[size_t(i / 3) % kForms.size()] + " " +
                           kDoses[size_t(i / 7) % kDoses.size()] + " №" + std::to_string(10 * (1 + i % 6));
        // Hits i = 49, 99 and so on, which are ids 150, 200, 250.
        bool noUnit = i % 50 == 49;
        // The country repeats the VENDOR formula, so a good always agrees with its vendor. The
        // barcode has 13 digits (4610000000101 for id 101), and the GTIN is the same number with a
        // leading zero.
        med.Row({id, name, name + " (" + std::to_string(id) + ")", 0, 1 + i % 5, vendorId,
                 1 + (vendorId - 1) % int(countries.size()), noUnit ? Value() : Value(1 + i % 4),
                 1 + i % 3, 1 + i % 3, "46" + Num(10000000000 + id, 11),
                 i % 3 == 0 ? Value("046" + Num(10000000000 + id, 11)) : Value(),
                 kSubstances[size_t(i) % kSubstances.size()], i % 6 == 0 ? 1 : 0, nds});
        if (i % 2 == 0) build.Row({id, "A-" + Num(id, 6)});
        // The same goods that have a GTIN. The two rows are linked by the external code, so both
        // must build it alike.
        if (i % 3 == 0) {
            ext.Row({1, id, "E" + Num(id, 6)});
            scodes.Row({"E" + Num(id, 6), "НО-" + Num(id, 6)});
        }
        if (i % 4 == 0) medprops.Row({id, 1, Null{}, Null{}, Null{}});
        // The pack size from the name, with four decimals: i = 3 is №40 and is stored as 400000,
        // scale 4.
        if (i % 3 == 0) medprops.Row({id, 2, Dec(10 * (1 + i % 6) * 10000, 4), Null{}, Null{}});
        if (i % 5 == 0) medprops.Row({id, 3, Null{}, kForms[size_t(i / 3) % kForms.size()], Null{}});
        if (i % 7 == 0) medprops.Row({id, 4, Null{}, Null{}, CivilDate(2015 + i % 9, 1 + i % 12, 1 + i % 28)});
        // Prices are in hundredths, from 2000 to 150099. Goods are appended in id order, so
        // c.goods[i] has id 101 + i.
        c.goods.push_back(Good{id, nds, divisor, int64_t(rng.Range(20, 1500)) * 100 + rng.Range(0, 99)});
    }
    const int nominals[] = {500, 1000, 3000};
    for (int k = 0; k < 3; ++k) {
        int id = 101 + goodCount + k;
        med.Row({id, "Подарочная карта " + std::to_string(nominals[k]), Null{}, 0, 6, 1, 1, 2, 3, 4,
                 Null{}, Null{}, Null{}, 0, 0});
        // Stores the position in c.goods, not the id, and so has to be taken before the push_back:
        // at scale 1 the first card is position 202 with id 303.
        c.giftGoods.push_back(int(c.goods.size()));
        c.goods.push_back(Good{id, 0, 1, int64_t(nominals[k]) * 100, true});
    }

    auto& users = g.Ins("USERS", {"USER_ID", "USER_NAME", "LOGIN", "ISADMIN"});
    users.Row({1, "Администратор", "SYSDBA", 1});
    users.Row({2, "Выгрузка данных", "EXS_USER", 0});
    users.Row({3, "Бухгалтер отделов 1 и 2", "LGX_LIMITED", 0});
    auto& userdeps = g.Ins("USERDEPS", {"USER_ID", "DEP_ID"});
    userdeps.Row({3, 1});
    userdeps.Row({3, 2});

    auto& kkms = g.Ins("KKMS", {"KKM_ID", "DEP_ID", "KKMNO", "KKM_NUM", "KKM_NAME", "KKM_MODEL"});
    int userId = 10000;
    // By reference, so that the registers and cashiers added below stay in c.deps.
    for (auto& d : c.deps) {
        for (int k = 1; k <= 3; ++k) {
            // Department 12 gets registers 121 to 123; ids remain distinct as long as a department
            // has fewer than ten.
            int kkm = d.depId * 10 + k;
            kkms.Row({kkm, d.depId, k, "0012" + Num(kkm, 8), "Касса " + std::to_string(k),
                      k == 3 ? "Меркурий-185Ф" : "АТОЛ 30Ф"});
            d.kkms.push_back(kkm);
            ++userId;
            // Surname and initials together repeat after 60 cashiers; the login carries the id and
            // stays unique. User 10001 is "Петрова Т.П.".
            users.Row({userId, kSurnames[size_t(userId) % kSurnames.size()] + " " +
                                   kInitials[size_t(userId / 10) % kInitials.size()],
                       "KASSIR" + std::to_string(userId), 0});
            d.cashiers.push_back(userId);
        }
    }
    g.Commit();
}

}  // namespace hostdb
