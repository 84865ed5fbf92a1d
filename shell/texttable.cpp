// The UI texts in English and Russian, addressed by id.
#include "shell/appdata.h"
#include "shell/globals.h"
#include "shell/mrvexception.h"

#include <boost/algorithm/string/case_conv.hpp>

#include <locale>

namespace {
// One row of the table. Null texts are allowed only for ids that have their own case in the first
// switch of BuildTextTable; in the default case a null pointer would be turned into a
// std::wstring, which is undefined behaviour.
struct TextRow {
    int id;
    const wchar_t* english;
    const wchar_t* russian;
};

// These two ids are named because the row table and the switch must agree on them: their text
// comes from g_ProductName and is the same in both languages.
const int kProductNameUpperId = 1040;
const int kProductNameId = 1050;
// Kept for the id's sake: nothing of the program reads it.
const int kReservedId = 20010;

// In ascending order of id: placeholders are bound into the text inserted last.
const TextRow kTexts[] = {
    {0, L"Select objects or [$d1/$d2]:", L"Выберите объекты [$d1/$d2]:"},
    {5, L"\nPick internal point:", L"\nУкажите внутреннюю точку:"},
    {10, L"Message", L"Сообщение"},
    {20, L"Status:", L"Состояние:"},
    {100, L"Please select objects...", L"Выберите объекты..."},
    {110, L"Ready to process...", L"Всё готово к обработке..."},
    {115, L"Data preparation in progress...", L"Идёт подготовка данных..."},
    {120, L"Processing in progress...", L"Идёт обработка..."},
    {130, L"Processing completed...", L"Обработка завершена..."},
    {150, L"Elapsed time:", L"Прошло времени:"},
    {200, L"SEttings", L"НАстройки"},
    {205, L"ABout", L"ИНформация"},
    {250, L"$d1 $d2 _ $d3 $d4", L"$d1 $d2 _ $d3 $d4"},
    {300, L"\nSpecify insertion point of the table:", L"\nУкажите точку вставки таблицы:"},
    {500, L"$d1-EN.chm", L"$d1-RU.chm"},
    {700, L"Done!", L"Готово!"},
    {1000, L"No selection", L"Ничего не выбрано"},
    {1006, L"objects", L"объектов"},
    {1008, L"boundaries", L"контуров"},
    {kProductNameUpperId, nullptr, nullptr},
    {kProductNameId, nullptr, nullptr},
    {1052, L"Program Settings", L"Настройки программы"},
    {1054, L"About Program", L"О программе"},
    {1100, L"SETTINGS", L"НАСТРОЙКИ"},
    {1105, L"ABOUT", L"О ПРОГРАММЕ"},
    {1110, L"EXIT", L"ВЫХОД"},
    {1115, L"SELECT", L"ВЫБРАТЬ"},
    {1120, L"START!", L"СТАРТ!"},
    {1122, L"PICK POINT", L"УКАЗАТЬ ТОЧКУ"},
    {1123, L"BUILD ALL", L"ПОСТРОИТЬ ВСЕ"},
    {1125, L"APPLY", L"ПРИМЕНИТЬ"},
    {1130, L"DEFAULTS", L"ПО УМОЛЧАНИЮ"},
    {1135, L"CLOSE", L"ЗАКРЫТЬ"},
    {1140, L"HELP", L"СПРАВКА"},
    {1160, L"Defaults", L"По умолчанию"},
    {1200, L"Tolerance Settings", L"Настройки допуска"},
    {1205, L"Other Settings", L"Прочие настройки"},
    {1210, L"Use automatic tolerance", L"Вычислять допуск автоматически"},
    {1211, L"Use custom value of tolerance", L"Задать значение допуска вручную"},
    {1212, L"Boundary Settings", L"Настройки контура"},
    {1213, L"Generate solid filled shape", L"Создавать сплошную заливку"},
    {1214, L"Generate polyline", L"Создавать полилинию"},
    {1215, L"Polyline width", L"Ширина полилинии"},
    {1216, L"Color", L"Цвет"},
    {1217, L"Use solid fill", L"Сплошная заливка"},
    {1220, L"Use my favorite color", L"Использовать мой цвет"},
    {1221, L"Use random color", L"Использовать случайный цвет"},
    {1225, L"Use current color", L"Использовать текущий цвет"},
    {1230, L"Color Settings", L"Настройки цвета"},
    {1240, L"Island detection", L"Поиск островков"},
    {1245, L"Optimize boundary", L"Оптимизировать контур"},
    {1247, L"Combine polylines into groups", L"Объединять полилинии в группы"},
    {1250, L"Layer Settings", L"Настройки слоя"},
    {1251, L"Use current layer", L"Использовать текущий слой"},
    {1252, L"Use my favorite layer:", L"Использовать мой слой:"},
    {1255, L"Spline Processing", L"Обработка сплайнов"},
    {1257, L"Standard mode (recommended)", L"Стандартный режим (рекомендуется)"},
    {1259, L"Accelerated mode", L"Ускоренный режим"},
    {1400, L"The polyline has been successfully created", L"Полилиния успешно создана"},
    {1401, L"The solid filled shape has been successfully created",
     L"Сплошная заливка успешно создана"},
    {1405, L"- Area:", L"- Площадь:"},
    {1410, L"- Number of vertex:", L"- Количество вершин:"},
    {1415, L"- Number of internal islands:", L"- Количество внутренних островков:"},
    {1420, L"A closed boundary cannot be determined", L"Невозможно определить замкнутый контур"},
    {1425, L"The given polyline was alredy created", L"Эта полилиния уже создана"},
    {1426, L"The given solid filled shape was alredy created", L"Эта сплошная заливка уже создана"},
    {1500, L"Closed area was not found!", L"Невозможно определить замкнутый контур!"},
    {1501,
     L"Be careful working in custom tolerance mode!\nRemember that excessively high values of this "
     L"parameter can dramatically reduce the performance of the program. In most cases, it is "
     L"recommended to use the automatic tolerance mode.",
     L"Будьте осторожны, устанавливая значение допуска вручную!\nПомните, что чрезмерно малые "
     L"величины допуска могут существенно занизить производительность программы.\nВ большинстве "
     L"случаев рекомендуется использовать автоматически вычисляемое значение допуска."},
    {2000, L"https://$d1/contactus.php", L"https://$d1/rus/contactus.php"},
    {2001, L"Help file was not found!", L"Файл справки не найден!"},
    {2003, L"http://$d1/forum/index.php?board=8.0", L"https://$d1/forum/index.php?board=9.0"},
    {2010, L"https://$d1/index.html", L"https://$d1/rus/index.html"},
    {3000, L"$d1 for $d2", L"$d1 для $d2"},
    {3005, L"Version: $d1", L"Версия: $d1"},
    {3010, L"Website: <a href=\"101*$d1\">$d2</a>", L"Вебсайт: <a href=\"101*$d1\">$d2</a>"},
    {3015, L"Feedback: <a href=\"101*$d1\">contact form</a>",
     L"Обратная связь: <a href=\"101*$d1\">контактная форма</a>"},
    {10560, L"The data from the list has been copied to the clipboard.",
     L"Данные списка скопированы в буфер обмена."},
    {10565, L"The data from the list could not be copied to the clipboard.",
     L"Не удалось скопировать данные списка в буфер обмена."},
    {12000, L"TABLE", L"ТАБЛИЦА"},
    {12010, L"TOTAL:", L"ИТОГО:"},
    {12200, L"AREA", L"ПЛОЩАДЬ"},
    {12210, L"PERIMETER", L"ПЕРИМЕТР"},
    {12300, L"Index", L"Индекс"},
    {12305, L"Area", L"Площадь"},
    {12307, L"Perimeter", L"Периметр"},
    {12310, L"Summary info:", L"Сводная информация:"},
    {12315, L"Selected in list:", L"Выбрано в списке:"},
    {12330, L"Parameter", L"Параметр"},
    {12350, L"Total:", L"Всего:"},
    {12355, L"Selected:", L"Выбрано:"},
    {12390, L"objects added to the list", L"объектов добавлено в список"},
    {12400, L"General Settings", L"Общие настройки"},
    {12410, L"Area Settings", L"Настройки площади"},
    {12415, L"Scale factor", L"Масштабный коэффициент"},
    {12417, L"Current units:", L"Текущие единицы:"},
    {12420, L"Unit name (area)", L"Единицы измерения (площадь)"},
    {12422, L"Unit name (perimeter)", L"Единицы измерения (периметр)"},
    {12425, L"Decimal places", L"Знаков после запятой"},
    {12435, L"Suppress trailing zeros", L"Подавлять конечные нули"},
    {12440, L"Use drawing units", L"Использовать единицы чертежа"},
    {12450, L"Index Settings", L"Настройки индекса"},
    {12455, L"Text prefix", L"Текстовый префикс"},
    {12460, L"Initial value", L"Начальное значение"},
    {12480, L"Text Settings", L"Настройки текста"},
    {12485, L"Use current text style", L"Использовать текущий текстовый стиль"},
    {12490, L"Use custom text height", L"Задать высоту текста"},
    {12500, L"Table Settings", L"Настройки таблицы"},
    {12505, L"Use current table style", L"Использовать текущий стиль таблицы"},
    {12510, L"Use custom text height", L"Задать высоту текста"},
    {12530, L"Layer Settings", L"Настройки слоя"},
    {12535, L"Use current layer", L"Использовать текущий слой"},
    {12540, L"Use custom layer", L"Использовать заданный слой"},
    {12600, L"Accuracy and Boundary", L"Точность и контур"},
    {12800, L"Undefined", L"Не заданы"},
    {12801, L"Inches", L"Дюймы"},
    {12802, L"Feet", L"Футы"},
    {12803, L"Miles", L"Мили"},
    {12804, L"Millimeters", L"Миллиметры"},
    {12805, L"Centimeters", L"Сантиметры"},
    {12806, L"Meters", L"Метры"},
    {12807, L"Kilometers", L"Километры"},
    {12808, L"Microinches", L"Микродюймы"},
    {12809, L"Mils", L"Милы"},
    {12810, L"Yards", L"Ярды"},
    {12811, L"Angstroms", L"Ангстремы"},
    {12812, L"Nanometers", L"Нанометры"},
    {12813, L"Microns", L"Микроны"},
    {12814, L"Decimeters", L"Дециметры"},
    {12815, L"Dekameters", L"Декаметры"},
    {12816, L"Hectometers", L"Гектометры"},
    {12817, L"Gigameters", L"Гигаметры"},
    {12818, L"Astronomical", L"Астрономические единицы"},
    {12819, L"Light Years", L"Световые годы"},
    {12820, L"Parsecs", L"Парсеки"},
    {12821, L"US Survey Feet", L"Геодезические футы США"},
    {12822, L"US Survey Inch", L"Геодезические дюймы США"},
    {12823, L"US Survey Yard", L"Геодезические ярды США"},
    {12824, L"US Survey Mile", L"Геодезические мили США"},
    {15000, L"Edit", L"Правка"},
    {15005, L"Add all to the list", L"Добавить все в список"},
    {15010, L"Select all", L"Выбрать все"},
    {15015, L"Remove from the list", L"Удалить из списка"},
    {15020, L"Merge selected areas", L"Объединить выбранные области"},
    {15025, L"Rebuild indexes", L"Перестроить индексы"},
    {15030, L"Export", L"Экспорт"},
    {15035, L"Copy to the clipboard", L"Копировать в буфер обмена"},
    {15040, L"Export to *.CSV", L"Экспорт в *.CSV"},
    {15045, L"Export to *.TXT", L"Экспорт в *.TXT"},
    {15050, L"Mark", L"Разметка"},
    {15055, L"Insert [indexes]", L"Вставить [индексы]"},
    {15060, L"Insert [areas]", L"Вставить [площади]"},
    {15063, L"Insert [perimeters]", L"Вставить [периметры]"},
    {15065, L"Insert [indexes + areas]", L"Вставить [индексы + площади]"},
    {15067, L"Insert [indexes + perimeters]", L"Вставить [индексы + периметры]"},
    {15068, L"Insert [indexes + areas + perimeters]", L"Вставить [индексы + площади + периметры]"},
    {15070, L"Insert table", L"Вставить таблицу"},
    {15075, L"Insert boundaries", L"Вставить контуры"},
    {15100, L"Delete all inserted objects", L"Удалить все вставленные объекты"},
    {16000, L"Save data as *.TXT", L"Сохранить данные в *.TXT"},
    {16005, L"Save data as *.CSV", L"Сохранить данные в *.CSV"},
    {16010, L"The data could not be saved to $d1. A file of that name is left as it was.",
     L"Не удалось сохранить данные в $d1. Файл с этим именем оставлен без изменений."},
};
}  // namespace

// Fills the table in one pass, storing a row's text and then binding its placeholders before the
// next row is stored. The globals used here are copied into the texts, so they must hold their
// values before this runs, and a later change to them does not reach the table.
void CAppData::BuildTextTable()
{
    // Only the chosen language is stored. Running this again on a filled table would not switch
    // languages, because SetText keeps the texts already there.
    const bool russian = IsRussian();
    // The order of rows matters twice: the current row must have the highest id so far to receive
    // its bindings, and a text that it refers to by id must already be stored. If 3010 came before
    // 2010, the lookup of 2010 would give an empty string and $d1 would stay in the text.
    for (const TextRow& row : kTexts) {
        switch (row.id) {
        case kProductNameUpperId:
            // The classic locale makes the upper-case form independent of the locale the process
            // runs in: "Planivo" becomes "PLANIVO" whatever the user's regional settings.
            SetText(row.id, boost::algorithm::to_upper_copy(g_ProductName, std::locale::classic()));
            break;
        case kProductNameId:
            SetText(row.id, g_ProductName);
            break;
        default:
            SetText(row.id, russian ? row.russian : row.english);
            break;
        }

        // This must follow SetText for the same row directly, since BindPlaceholder is not told an
        // id and works on the last entry. Moved behind the loop, the bindings would go to the
        // wrong text. A new row with placeholders needs a case here unless its caller fills them
        // in.
        switch (row.id) {
        case 250:
            // The first two values are ids and follow the language, the last two are the global
            // keywords and do not. In Russian "$d1 $d2 _ $d3 $d4" becomes "НАстройки ИНформация _
            // SEttings ABout".
            BindPlaceholder(1, 200);
            BindPlaceholder(2, 205);
            BindPlaceholder(3, g_KeywordSettings);
            BindPlaceholder(4, g_KeywordAbout);
            break;
        case 500:
            BindPlaceholder(1, g_ProductName);
            break;
        case 2000:
        case 2010:
            // The rows carry the scheme and the path, which differ by language; only the host is
            // shared and filled in here.
            BindPlaceholder(1, g_WebSiteHost);
            break;
        case 2003:
            // The forum address is built on a different global from the other addresses, so
            // changing g_WebSiteHost does not move it.
            BindPlaceholder(1, g_MakerDomain);
            break;
        case 3000:
            BindPlaceholder(1, g_ProductName);
            BindPlaceholder(2, g_HostName);
            break;
        case 3010:
            // Text 2010 already has its host bound at this point, so the complete address for the
            // current language goes into the link target. The second value is the bare host, shown
            // as the link's caption.
            BindPlaceholder(1, 2010);
            BindPlaceholder(2, g_WebSiteHost);
            break;
        case 3015:
            // As with 3010, the address is taken over with its host already in place; the caption
            // is part of the row itself.
            BindPlaceholder(1, 2000);
            break;
        default:
            break;
        }
    }
    // Stored after the loop because its id is above those of all rows. From here on it is the last
    // entry, so a later BindPlaceholder call reaches this one unless a text with a higher id is
    // added first.
    SetText(kReservedId, std::wstring());
}

// Returns a copy, so callers can alter the result without touching the table. An unknown id gives
// an empty string and adds no entry; a caller cannot tell it from a stored empty text.
std::wstring CAppData::GetText(int id) const
{
    const auto it = m_Texts.find(id);
    return it == m_Texts.end() ? std::wstring() : it->second;
}

void CAppData::SetText(int id, const std::wstring& text)
{
    // emplace does nothing when the id exists, so the first text stored under an id wins and a
    // duplicate is dropped without notice.
    m_Texts.emplace(id, text);
}

// Replaces the first marker $dn in the entry with the highest id. The value is either an int,
// taken as the id of a text already in the table, or a std::wstring, used as it is.
void CAppData::BindPlaceholder(int n, const boost::any& value)
{
    std::wstring replacement;
    // The pointer form of any_cast returns null on a type mismatch instead of throwing. The type
    // must match exactly: a wide string literal or a long would match neither branch and bind
    // nothing.
    if (const int* id = boost::any_cast<int>(&value))
        replacement = GetText(*id);
    else if (const std::wstring* text = boost::any_cast<std::wstring>(&value))
        replacement = *text;
    // With nothing to insert, the marker stays visible in the text rather than vanishing. The
    // second test protects rbegin below, which must not be dereferenced on an empty table.
    if (replacement.empty() || m_Texts.empty())
        return;

    // The table is ordered by id, so this is the highest id, which equals the text stored last
    // only while ids are added in ascending order.
    std::wstring& target = m_Texts.rbegin()->second;
    // Numbers should stay within one digit, because the search for "$d1" also matches the
    // beginning of "$d10".
    const std::wstring marker = L"$d" + std::to_wstring(n);
    // Only the first occurrence is replaced; a repeated call with the same number takes the next.
    // "a $d1 b $d1 $d2" bound once with "X" gives "a X b $d1 $d2".
    const std::wstring::size_type at = target.find(marker);
    if (at != std::wstring::npos)
        target.replace(at, marker.size(), replacement);
}

// Reads from the table that g_AppData points to. Without one the result is an empty string, the
// same as for an unknown id, so callers need no null check of their own.
std::wstring GetRunText(int id)
{
    return g_AppData ? g_AppData->GetText(id) : std::wstring();
}

// Discards the buffer's old content and leaves it zero-terminated, so its data can be passed on as
// a C string. The size counts the terminator: "Message" gives 8, an unknown id gives 1. The return
// value is RESULT_DONE in either case and does not tell whether the text exists.
int GetTextBuffer(int id, std::vector<wchar_t>& buffer)
{
    const std::wstring text = GetRunText(id);
    buffer.assign(text.begin(), text.end());
    buffer.push_back(L'\0');
    return RESULT_DONE;
}

// Unlike BindPlaceholder, this works on a string of its own and replaces every occurrence found.
// The text is taken by value and serves as the working copy, so a text fetched from the table
// stays unchanged there.
std::wstring ReplaceAll(std::wstring text, const std::wstring& marker, const std::wstring& value)
{
    // An empty marker is found at any position, so the loop below would not end.
    if (marker.empty())
        return text;
    std::wstring::size_type at = 0;
    while ((at = text.find(marker, at)) != std::wstring::npos) {
        text.replace(at, marker.size(), value);
        // Continues behind the inserted value, so a marker inside the value is not replaced again.
        // Replacing "a" by "aa" in "ab" gives "aab" and goes on at position 2; searching from 0
        // again would not end. With an empty value the position stays put, and a marker formed by
        // the characters closing up across it is left alone: removing "$d1" from "$$d1d1" leaves
        // "$d1".
        at += value.size();
    }
    return text;
}
