// The text form of dialog templates: a tokenizer and a parser of one DIALOG / DIALOGEX block.
#include "windows/dlgapi.h"

#include <cwctype>
#include <map>
#include <mutex>

namespace {

// Decodes UTF-8 into one wchar_t for each code point. The bytes C3 A9 show the path: C3 shifted
// right by 5 is 6, so the sequence has two bytes and cp starts as 0x03; adding the low six bits of
// A9, 0x29, gives (3 << 6) | 0x29 = 0xE9.
std::wstring FromUtf8(const std::string& s)
{
    std::wstring out;
    // The step depends on the length of the sequence just read, so the loop header advances
    // nothing itself.
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        uint32_t cp;
        int n;
        // The high bits of the lead byte give the length: 110xxxxx is 6 after a shift by 5,
        // 1110xxxx is 14 after 4, 11110xxx is 30 after 3. A byte that fits no pattern, such as a
        // continuation byte on its own, becomes U+FFFD and uses up one byte, so decoding picks up
        // again at the next one.
        if (c < 0x80)
            cp = c, n = 1;
        else if ((c >> 5) == 6)
            cp = c & 0x1F, n = 2;
        else if ((c >> 4) == 14)
            cp = c & 0x0F, n = 3;
        else if ((c >> 3) == 30)
            cp = c & 0x07, n = 4;
        else
            cp = 0xFFFD, n = 1;
        // The second condition keeps a sequence that is cut off at the end of the input from
        // reading beyond the string.
        for (int k = 1; k < n && i + k < s.size(); ++k)
            cp = (cp << 6) | ((unsigned char)s[i + k] & 0x3F);
        out += (wchar_t)cp;
        // After a cut-off sequence this may step past the end, which the loop condition treats
        // like the end itself.
        i += n;
    }
    return out;
}

// Guards the map returned by Names(), which does no locking of its own. LineParser::Int holds it
// for a lookup and PlvDefineStyleName for an insertion.
std::mutex g_namesMutex;

// The symbolic names a template may use in place of numbers. Styles, extended styles and control
// identifiers share this one map, and lookups are case-sensitive. The caller must hold
// g_namesMutex for as long as it uses the reference or an iterator into it.
std::map<std::wstring, DWORD>& Names()
{
    // Built on the first call and not deleted, so the names stay usable while other static objects
    // are being destroyed at exit.
    static auto* names =
        new std::map<std::wstring, DWORD>{{L"WS_OVERLAPPED", WS_OVERLAPPED},
                                          {L"WS_POPUP", WS_POPUP},
                                          {L"WS_CHILD", WS_CHILD},
                                          {L"WS_MINIMIZE", WS_MINIMIZE},
                                          {L"WS_VISIBLE", WS_VISIBLE},
                                          {L"WS_DISABLED", WS_DISABLED},
                                          {L"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS},
                                          {L"WS_CLIPCHILDREN", WS_CLIPCHILDREN},
                                          {L"WS_MAXIMIZE", WS_MAXIMIZE},
                                          {L"WS_CAPTION", WS_CAPTION},
                                          {L"WS_BORDER", WS_BORDER},
                                          {L"WS_DLGFRAME", WS_DLGFRAME},
                                          {L"WS_VSCROLL", WS_VSCROLL},
                                          {L"WS_HSCROLL", WS_HSCROLL},
                                          {L"WS_SYSMENU", WS_SYSMENU},
                                          {L"WS_THICKFRAME", WS_THICKFRAME},
                                          {L"WS_SIZEBOX", WS_SIZEBOX},
                                          {L"WS_GROUP", WS_GROUP},
                                          {L"WS_TABSTOP", WS_TABSTOP},
                                          {L"WS_MINIMIZEBOX", WS_MINIMIZEBOX},
                                          {L"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX},
                                          {L"WS_OVERLAPPEDWINDOW", WS_OVERLAPPEDWINDOW},
                                          {L"WS_POPUPWINDOW", WS_POPUPWINDOW},
                                          {L"WS_EX_DLGMODALFRAME", WS_EX_DLGMODALFRAME},
                                          {L"WS_EX_NOPARENTNOTIFY", WS_EX_NOPARENTNOTIFY},
                                          {L"WS_EX_TOPMOST", WS_EX_TOPMOST},
                                          {L"WS_EX_ACCEPTFILES", WS_EX_ACCEPTFILES},
                                          {L"WS_EX_TRANSPARENT", WS_EX_TRANSPARENT},
                                          {L"WS_EX_TOOLWINDOW", WS_EX_TOOLWINDOW},
                                          {L"WS_EX_WINDOWEDGE", WS_EX_WINDOWEDGE},
                                          {L"WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE},
                                          {L"WS_EX_CONTEXTHELP", WS_EX_CONTEXTHELP},
                                          {L"WS_EX_RIGHT", WS_EX_RIGHT},
                                          {L"WS_EX_CONTROLPARENT", WS_EX_CONTROLPARENT},
                                          {L"WS_EX_STATICEDGE", WS_EX_STATICEDGE},
                                          {L"WS_EX_APPWINDOW", WS_EX_APPWINDOW},
                                          {L"WS_EX_NOACTIVATE", WS_EX_NOACTIVATE},
                                          {L"DS_ABSALIGN", DS_ABSALIGN},
                                          {L"DS_SYSMODAL", DS_SYSMODAL},
                                          {L"DS_3DLOOK", DS_3DLOOK},
                                          {L"DS_FIXEDSYS", DS_FIXEDSYS},
                                          {L"DS_NOFAILCREATE", DS_NOFAILCREATE},
                                          {L"DS_LOCALEDIT", DS_LOCALEDIT},
                                          {L"DS_SETFONT", DS_SETFONT},
                                          {L"DS_MODALFRAME", DS_MODALFRAME},
                                          {L"DS_NOIDLEMSG", DS_NOIDLEMSG},
                                          {L"DS_SETFOREGROUND", DS_SETFOREGROUND},
                                          {L"DS_CONTROL", DS_CONTROL},
                                          {L"DS_CENTER", DS_CENTER},
                                          {L"DS_CENTERMOUSE", DS_CENTERMOUSE},
                                          {L"DS_CONTEXTHELP", DS_CONTEXTHELP},
                                          {L"DS_SHELLFONT", DS_SHELLFONT},
                                          {L"SS_LEFT", SS_LEFT},
                                          {L"SS_CENTER", SS_CENTER},
                                          {L"SS_RIGHT", SS_RIGHT},
                                          {L"SS_ICON", SS_ICON},
                                          {L"SS_BLACKRECT", SS_BLACKRECT},
                                          {L"SS_GRAYRECT", SS_GRAYRECT},
                                          {L"SS_WHITERECT", SS_WHITERECT},
                                          {L"SS_BLACKFRAME", SS_BLACKFRAME},
                                          {L"SS_GRAYFRAME", SS_GRAYFRAME},
                                          {L"SS_WHITEFRAME", SS_WHITEFRAME},
                                          {L"SS_SIMPLE", SS_SIMPLE},
                                          {L"SS_LEFTNOWORDWRAP", SS_LEFTNOWORDWRAP},
                                          {L"SS_OWNERDRAW", SS_OWNERDRAW},
                                          {L"SS_BITMAP", SS_BITMAP},
                                          {L"SS_ETCHEDHORZ", SS_ETCHEDHORZ},
                                          {L"SS_ETCHEDVERT", SS_ETCHEDVERT},
                                          {L"SS_ETCHEDFRAME", SS_ETCHEDFRAME},
                                          {L"SS_NOPREFIX", SS_NOPREFIX},
                                          {L"SS_NOTIFY", SS_NOTIFY},
                                          {L"SS_CENTERIMAGE", SS_CENTERIMAGE},
                                          {L"SS_SUNKEN", SS_SUNKEN},
                                          {L"SS_ENDELLIPSIS", SS_ENDELLIPSIS},
                                          {L"BS_PUSHBUTTON", BS_PUSHBUTTON},
                                          {L"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
                                          {L"BS_CHECKBOX", BS_CHECKBOX},
                                          {L"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
                                          {L"BS_RADIOBUTTON", BS_RADIOBUTTON},
                                          {L"BS_3STATE", BS_3STATE},
                                          {L"BS_AUTO3STATE", BS_AUTO3STATE},
                                          {L"BS_GROUPBOX", BS_GROUPBOX},
                                          {L"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
                                          {L"BS_OWNERDRAW", BS_OWNERDRAW},
                                          {L"BS_LEFTTEXT", BS_LEFTTEXT},
                                          {L"BS_NOTIFY", BS_NOTIFY},
                                          {L"ES_LEFT", ES_LEFT},
                                          {L"ES_CENTER", ES_CENTER},
                                          {L"ES_RIGHT", ES_RIGHT},
                                          {L"ES_MULTILINE", ES_MULTILINE},
                                          {L"ES_UPPERCASE", ES_UPPERCASE},
                                          {L"ES_LOWERCASE", ES_LOWERCASE},
                                          {L"ES_PASSWORD", ES_PASSWORD},
                                          {L"ES_AUTOVSCROLL", ES_AUTOVSCROLL},
                                          {L"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
                                          {L"ES_NOHIDESEL", ES_NOHIDESEL},
                                          {L"ES_READONLY", ES_READONLY},
                                          {L"ES_WANTRETURN", ES_WANTRETURN},
                                          {L"ES_NUMBER", ES_NUMBER},
                                          {L"CBS_SIMPLE", 0x1},
                                          {L"CBS_DROPDOWN", 0x2},
                                          {L"CBS_DROPDOWNLIST", 0x3},
                                          {L"CBS_OWNERDRAWFIXED", 0x10},
                                          {L"CBS_AUTOHSCROLL", 0x40},
                                          {L"CBS_SORT", 0x100},
                                          {L"CBS_HASSTRINGS", 0x200},
                                          {L"CBS_DISABLENOSCROLL", 0x800},
                                          {L"CBS_UPPERCASE", 0x2000},
                                          {L"LBS_NOTIFY", 0x1},
                                          {L"LBS_SORT", 0x2},
                                          {L"LBS_NOINTEGRALHEIGHT", 0x100},
                                          {L"IDOK", IDOK},
                                          {L"IDCANCEL", IDCANCEL},
                                          {L"IDABORT", IDABORT},
                                          {L"IDRETRY", IDRETRY},
                                          {L"IDIGNORE", IDIGNORE},
                                          {L"IDYES", IDYES},
                                          {L"IDNO", IDNO},
                                          {L"IDCLOSE", IDCLOSE},
                                          {L"IDHELP", IDHELP},
                                          {L"IDC_STATIC", (DWORD)-1}};
    return *names;
}

// One lexical unit of a line. For a name or number, text is the spelling; for a string it is the
// content, with quotes removed and escapes resolved.
struct Token {
    // End is the default, so returning an untouched token reports the end of the line. The lexer
    // also returns End for input it can't read, and then sets its error flag.
    enum Type { Name, Number, String, Comma, Bar, End } type = End;
    std::wstring text;
    // Set for Number tokens; it stays 0 when the digits could not be converted.
    long long value = 0;
};

// Splits one line into tokens on demand. Bad input doesn't stop it: error_ is set once and stays
// set, so a caller can parse the line first and ask error() afterwards.
class Lexer {
public:
    explicit Lexer(const std::wstring& line) : s_(line) {}
    // Skips white space, then picks the kind of token from the first character and leaves i_ just
    // behind the token. At the end of the line it keeps returning End.
    Token Next()
    {
        // This also swallows the carriage return left at the end of a line when the text uses CR
        // LF, because the template is cut into lines at the line feed alone.
        while (i_ < s_.size() && std::iswspace(s_[i_]))
            ++i_;
        Token t;
        if (i_ >= s_.size())
            return t;
        wchar_t c = s_[i_];
        if (c == L',') {
            ++i_;
            t.type = Token::Comma;
            return t;
        }
        if (c == L'|') {
            ++i_;
            t.type = Token::Bar;
            return t;
        }
        if (c == L'"') {
            ++i_;
            t.type = Token::String;
            while (i_ < s_.size()) {
                if (s_[i_] == L'"') {
                    // A doubled quote inside a string stands for one quote, so "say ""hi""" yields
                    // say "hi". The test has to come before the closing quote is accepted, or the
                    // string would end at the first of the pair.
                    if (i_ + 1 < s_.size() && s_[i_ + 1] == L'"') {
                        t.text += L'"';
                        i_ += 2;
                        continue;
                    }
                    ++i_;
                    return t;
                }
                // A backslash makes \n a line feed and \t a tab; before another character it
                // stands for that character, so \" puts a quote into the text without ending the
                // string. A backslash that is the last character of the line falls through and is
                // kept literally.
                if (s_[i_] == L'\\' && i_ + 1 < s_.size()) {
                    wchar_t e = s_[i_ + 1];
                    t.text += e == L'n' ? L'\n' : e == L't' ? L'\t' : e;
                    i_ += 2;
                    continue;
                }
                t.text += s_[i_++];
            }
            t.type = Token::End;  // unterminated
            // End on its own would look like an ordinary end of line; the flag is what tells the
            // two apart.
            error_ = true;
            return t;
        }
        // A minus sign is accepted as the first character of a number, and there is no separate
        // minus token.
        if (std::iswdigit(c) || c == L'-') {
            size_t start = i_++;
            // Letters are collected too. Hexadecimal digits need that, and it keeps 12ab together
            // as one faulty token instead of splitting it into the number 12 and the name ab.
            while (i_ < s_.size() && (std::iswalnum(s_[i_])))
                ++i_;
            t.type = Token::Number;
            t.text = s_.substr(start, i_ - start);
            try {
                // 0x1F is read in base 16 and gives 31, while a plain leading zero changes
                // nothing: 010 is 10. A bare 0x is too short for this test, is read as decimal 0
                // with one character used, and fails the length check below.
                bool hex = t.text.size() > 2 && t.text[0] == L'0' &&
                           (t.text[1] == L'x' || t.text[1] == L'X');
                size_t used = 0;
                t.value = std::stoll(t.text, &used, hex ? 16 : 10);
                if (used != t.text.size())
                    error_ = true;
            } catch (...) {
                // std::stoll throws for a lone minus sign and for a value beyond long long. The
                // token is still returned as a Number, with value 0 and the flag set.
                error_ = true;
            }
            return t;
        }
        // What remains is a name made of letters, digits, underscores and '#'. A digit can't come
        // first, since the number branch has already taken it.
        size_t start = i_;
        while (i_ < s_.size() && (std::iswalnum(s_[i_]) || s_[i_] == L'_' || s_[i_] == L'#'))
            ++i_;
        // The character begins no token, as with an opening parenthesis. Stepping over it makes
        // sure that the next call gets further.
        if (i_ == start) {
            error_ = true;
            ++i_;
            return t;
        }
        t.type = Token::Name;
        t.text = s_.substr(start, i_ - start);
        return t;
    }
    // Covers the tokens read so far, including the one LineParser holds as look-ahead.
    bool error() const { return error_; }

private:
    std::wstring s_;
    size_t i_ = 0;
    bool error_ = false;
};

// Reads a line with one token of look-ahead. Comma, Int and Str consume their token when it fits
// and otherwise leave it in place, so a caller can try one form after another. Style is different:
// it may already have consumed some terms when it returns false.
class LineParser {
public:
    // The first token is read here, so Peek and AtEnd are valid from the start.
    explicit LineParser(const std::wstring& line) : lex_(line) { cur_ = lex_.Next(); }
    const Token& Peek() const { return cur_; }
    // Returns a copy, because cur_ is overwritten by the next token straight away.
    Token Take()
    {
        Token t = cur_;
        cur_ = lex_.Next();
        return t;
    }
    // Serves for required and optional commas alike: a caller either fails on false or takes it to
    // mean that no further operand follows.
    bool Comma()
    {
        if (cur_.type != Token::Comma)
            return false;
        Take();
        return true;
    }
    // Also true when the lexer gave up on a bad character or an open string, so a true result
    // counts as a full parse only together with a false error().
    bool AtEnd() const { return cur_.type == Token::End; }
    // Accepts a number or a name found in Names(). An unknown name is not consumed, which lets the
    // MENU statement and the header go on to treat it as a plain identifier.
    bool Int(long long& v)
    {
        if (cur_.type == Token::Number) {
            v = Take().value;
            return true;
        }
        if (cur_.type == Token::Name) {
            // The iterator is read before the lock is released, since another thread may be
            // defining names at the same time.
            std::lock_guard<std::mutex> g(g_namesMutex);
            auto it = Names().find(cur_.text);
            if (it == Names().end())
                return false;
            // Going through int restores the sign: IDC_STATIC is stored as 0xFFFFFFFF and comes
            // out as -1, not 4294967295. A style with the top bit set, such as WS_POPUP, turns
            // negative here as well, but the cast to DWORD in Style brings back the same bits.
            v = (int)it->second;
            Take();
            return true;
        }
        return false;
    }
    bool Str(std::wstring& s)
    {
        if (cur_.type != Token::String)
            return false;
        s = Take().text;
        return true;
    }
    // name | number | NOT name ... joined by '|'.
    bool Style(DWORD& value)
    {
        // Terms are applied from left to right to the value passed in, so defaults set by the
        // caller survive unless a NOT removes them. Starting with WS_CHILD | WS_VISIBLE, the text
        // NOT WS_VISIBLE | WS_BORDER ends as WS_CHILD | WS_BORDER.
        for (;;) {
            // Reset for each term: NOT covers the one operand after it and nothing beyond the next
            // bar.
            bool negate = false;
            if (cur_.type == Token::Name && cur_.text == L"NOT") {
                negate = true;
                Take();
            }
            long long v;
            if (!Int(v))
                return false;
            if (negate)
                value &= ~(DWORD)v;
            else
                value |= (DWORD)v;
            // The first token that is not a bar ends the expression and is left for the caller. A
            // bar with nothing after it goes round again and fails in Int.
            if (cur_.type != Token::Bar)
                return true;
            Take();
        }
    }
    bool error() const { return lex_.error(); }

private:
    Lexer lex_;
    // Already taken from lex_ but not yet consumed, so the lexer is one token ahead of the parser.
    Token cur_;
};

// Describes a shorthand control statement: the window class it creates, the styles it adds to
// WS_CHILD | WS_VISIBLE, and whether a text operand comes before the identifier.
struct ControlKind {
    const wchar_t* keyword;
    const wchar_t* className;
    DWORD style;
    bool hasText;
};

// CONTROL has no row here because it names its class and style in the statement. A new shorthand
// with the usual operand order needs just a row in this table.
const ControlKind kKinds[] = {
    {L"LTEXT", L"Static", SS_LEFT | WS_GROUP, true},
    {L"RTEXT", L"Static", SS_RIGHT | WS_GROUP, true},
    {L"CTEXT", L"Static", SS_CENTER | WS_GROUP, true},
    {L"PUSHBUTTON", L"Button", BS_PUSHBUTTON | WS_TABSTOP, true},
    {L"DEFPUSHBUTTON", L"Button", BS_DEFPUSHBUTTON | WS_TABSTOP, true},
    {L"CHECKBOX", L"Button", BS_CHECKBOX | WS_TABSTOP, true},
    {L"AUTOCHECKBOX", L"Button", BS_AUTOCHECKBOX | WS_TABSTOP, true},
    {L"RADIOBUTTON", L"Button", BS_RADIOBUTTON, true},
    {L"AUTORADIOBUTTON", L"Button", BS_AUTORADIOBUTTON, true},
    {L"STATE3", L"Button", BS_3STATE | WS_TABSTOP, true},
    {L"AUTO3STATE", L"Button", BS_AUTO3STATE | WS_TABSTOP, true},
    {L"GROUPBOX", L"Button", BS_GROUPBOX, true},
    {L"EDITTEXT", L"Edit", ES_LEFT | WS_BORDER | WS_TABSTOP, false},
    {L"COMBOBOX", L"ComboBox", WS_TABSTOP, false},
    {L"LISTBOX", L"ListBox", 0x1 | WS_BORDER, false},
    {L"ICON", L"Static", SS_ICON, true},
};

// Fills item from the operands after the keyword, which the caller has already taken. CONTROL
// reads text, id, class, style, x, y, cx, cy and an optional extended style; the others read text
// if they have one, then id, x, y, cx, cy, an optional style and an optional extended style. On
// false the item may be partly filled.
bool ParseControl(LineParser& p, const std::wstring& keyword, PlvDialogItem& item)
{
    long long v;
    if (keyword == L"CONTROL") {
        if (!p.Str(item.text)) {
            if (!p.Int(v))
                return false;
            // A numeric text operand is kept in the text field with a '#' in front: 101 becomes
            // "#101".
            item.text = L"#" + std::to_wstring(v);
        }
        if (!p.Comma() || !p.Int(v))
            return false;
        item.id = (int)v;
        if (!p.Comma())
            return false;
        // The class may be quoted or a bare word. A bare word is taken as it is, without a lookup
        // in Names().
        if (!p.Str(item.className)) {
            if (p.Peek().type != Token::Name)
                return false;
            item.className = p.Take().text;
        }
        // Set before Style runs, so that NOT WS_VISIBLE in the statement can take it away again.
        item.style = WS_CHILD | WS_VISIBLE;
        if (!p.Comma() || !p.Style(item.style))
            return false;
        long long box[4];
        for (auto& b : box)
            if (!p.Comma() || !p.Int(b))
                return false;
        item.x = (int)box[0], item.y = (int)box[1], item.cx = (int)box[2], item.cy = (int)box[3];
        // A comma here commits the line to an extended style; without one the item keeps the value
        // it had.
        if (p.Comma() && !p.Style(item.exStyle))
            return false;
        // Operands left over make the statement invalid.
        return p.AtEnd();
    }
    const ControlKind* kind = nullptr;
    for (auto& k : kKinds)
        if (keyword == k.keyword)
            kind = &k;
    // An unknown keyword ends here, as does the empty keyword of a line that starts with a number
    // or a string.
    if (!kind)
        return false;
    item.className = kind->className;
    // The defaults go in first so that the style operand can undo them: NOT WS_TABSTOP on a
    // PUSHBUTTON takes it out of the tab order.
    item.style = WS_CHILD | WS_VISIBLE | kind->style;
    if (kind->hasText) {
        if (!p.Str(item.text)) {
            if (!p.Int(v))
                return false;
            item.text = L"#" + std::to_wstring(v);
        }
        if (!p.Comma())
            return false;
    }
    if (!p.Int(v))
        return false;
    item.id = (int)v;
    // Starts at zero because an ICON may leave out its width and height.
    long long box[4] = {0, 0, 0, 0};
    int needed = keyword == L"ICON" ? 2 : 4;
    for (int i = 0; i < needed; ++i)
        if (!p.Comma() || !p.Int(box[i]))
            return false;
    // For an ICON the operand after y is the width, and the height must follow it. A style can
    // therefore be given only after both sizes, as in 5, 10, 32, 32, SS_ICON.
    if (keyword == L"ICON" && p.Peek().type == Token::Comma) {
        p.Take();
        if (!p.Int(box[2]) || !p.Comma() || !p.Int(box[3]))
            return false;
    }
    item.x = (int)box[0], item.y = (int)box[1], item.cx = (int)box[2], item.cy = (int)box[3];
    if (p.Comma()) {
        if (!p.Style(item.style))
            return false;
        if (p.Comma() && !p.Style(item.exStyle))
            return false;
    }
    return p.AtEnd();
}

}  // namespace

// Adds a name or replaces the value of an existing one, built-in names included. The table belongs
// to the whole process, so a name must be defined before the template that uses it is parsed.
void PlvDefineStyleName(const std::wstring& name, DWORD value)
{
    std::lock_guard<std::mutex> g(g_namesMutex);
    Names()[name] = value;
}

// Works through the text line by line as a small state machine: header, statements up to BEGIN,
// controls up to END. Text after END is not read. On failure out holds whatever had been parsed by
// then, and error, if given, receives a message with the line number.
bool PlvParseDialogTemplate(const std::string& utf8, DLGTEMPLATE& out, std::wstring* error)
{
    std::wstring text = FromUtf8(utf8);
    // Clears the result, so items and captions from an earlier parse into the same object can't
    // remain.
    out = DLGTEMPLATE{};
    enum { Header, Statements, Controls, Done } state = Header;
    int lineNo = 0;
    // Returns false so that each error site can report and leave in one statement.
    auto fail = [&](const std::wstring& what) {
        if (error)
            *error = L"dialog template line " + std::to_wstring(lineNo) + L": " + what;
        return false;
    };
    size_t pos = 0;
    // A position one beyond the size marks the end. For "A\nB" with size 3, pos goes from 0 to 2
    // and then to 4, so a last line without a line feed is still handled.
    while (pos <= text.size() && state != Done) {
        size_t nl = text.find(L'\n', pos);
        std::wstring line =
            text.substr(pos, nl == std::wstring::npos ? std::wstring::npos : nl - pos);
        pos = nl == std::wstring::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        // Each line gets its own parser, so a statement can't continue on the next line.
        LineParser p(line);
        // Blank lines are passed over in every state but still count in lineNo.
        if (p.AtEnd())
            continue;
        if (line.find_first_not_of(L" \t") != std::wstring::npos &&
            line.compare(line.find_first_not_of(L" \t"), 2, L"//") == 0)
            continue;
        long long v;
        if (state == Header) {
            // An identifier comes before DIALOG, either a number, a known name or another word; it
            // is read past and not stored. A line that began with DIALOG itself would have that
            // word taken as the identifier.
            if (!p.Int(v) && p.Peek().type == Token::Name)
                p.Take();
            if (p.Peek().type != Token::Name ||
                (p.Peek().text != L"DIALOG" && p.Peek().text != L"DIALOGEX"))
                return fail(L"expected DIALOG or DIALOGEX");
            p.Take();
            long long box[4];
            for (int i = 0; i < 4; ++i) {
                // The first coordinate follows the keyword directly; commas stand only between the
                // four values.
                if (i > 0 && !p.Comma())
                    return fail(L"expected x, y, width, height");
                if (!p.Int(box[i]))
                    return fail(L"expected x, y, width, height");
            }
            out.x = (int)box[0], out.y = (int)box[1], out.cx = (int)box[2], out.cy = (int)box[3];
            state = Statements;
            continue;
        }
        // A line that starts with something other than a name gets an empty keyword, which the
        // branches below turn into an error.
        std::wstring keyword = p.Peek().type == Token::Name ? p.Take().text : L"";
        if (state == Statements) {
            if (keyword == L"STYLE") {
                // A STYLE line replaces the style held so far, while EXSTYLE works on the value
                // already there.
                out.style = 0;
                if (!p.Style(out.style))
                    return fail(L"bad STYLE");
            } else if (keyword == L"EXSTYLE") {
                if (!p.Style(out.exStyle))
                    return fail(L"bad EXSTYLE");
            } else if (keyword == L"CAPTION") {
                if (!p.Str(out.caption))
                    return fail(L"bad CAPTION");
            } else if (keyword == L"CLASS") {
                if (!p.Str(out.className))
                    return fail(L"bad CLASS");
            } else if (keyword == L"MENU") {
                // Int leaves an unknown name in place, so the same token can be taken as the
                // menu's name instead.
                if (p.Int(v))
                    out.menuId = (int)v;
                else if (p.Peek().type == Token::Name)
                    out.menuName = p.Take().text;
                else
                    return fail(L"bad MENU");
            } else if (keyword == L"FONT") {
                // Size and face are required. Weight, italic and charset may follow in that order,
                // each one possible only if the one before it is present.
                if (!p.Int(v) || !p.Comma() || !p.Str(out.fontFace))
                    return fail(L"bad FONT");
                out.fontPoints = (int)v;
                if (p.Comma()) {
                    if (!p.Int(v))
                        return fail(L"bad FONT weight");
                    // Weight 0 means "don't care" in Windows and is turned into the normal weight,
                    // 400.
                    out.fontWeight = v ? (int)v : 400;
                    if (p.Comma()) {
                        if (!p.Int(v))
                            return fail(L"bad FONT italic");
                        out.fontItalic = v != 0;
                        if (p.Comma() && !p.Int(v))
                            return fail(L"bad FONT charset");
                    }
                }
            } else if (keyword == L"BEGIN") {
                state = Controls;
            } else {
                return fail(L"unknown statement " + keyword);
            }
            // Shared by all the statements above: leftover tokens or a lexer error reject the
            // line.
            if (!p.AtEnd() || p.error())
                return fail(L"unexpected text after " + keyword);
            continue;
        }
        if (keyword == L"END") {
            state = Done;
            continue;
        }
        PlvDialogItem item;
        // error() is needed as well, because a bad character reaches ParseControl as End and would
        // pass for a complete statement.
        if (!ParseControl(p, keyword, item) || p.error())
            return fail(L"bad control " + keyword);
        out.items.push_back(item);
    }
    // The text ran out before END. Empty input is reported here too, since it never leaves the
    // Header state.
    if (state != Done)
        return fail(L"missing END");
    // Decided after the last line because STYLE and FONT may come in either order. With neither
    // flag set, the default face and size are used, whatever a FONT line gave.
    if (!(out.style & DS_SETFONT) && !(out.style & DS_FIXEDSYS)) {
        out.fontFace = L"MS Shell Dlg";
        out.fontPoints = 8;
    }
    return true;
}
