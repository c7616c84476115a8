#include "core/models/JsonReader.h"

#include <bit>
#include <cstring>
#include <memory>

#include "core/Exceptions.h"
#include "core/models/DateTimeText.h"
#include "core/models/JsonMemberNames.h"
#include "core/text/Utf16Units.h"
#include "core/text/Utf8Sequence.h"

namespace quorvane {

namespace {

// Bytes that a string holds as they are: printable ASCII apart from the quote and the
// backslash. Everything else takes the careful path.
constexpr auto MakePlainStringBytes() {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
    return plain;
}
constexpr std::array<bool, 256> PlainStringBytes = MakePlainStringBytes();

// What each character after a backslash stands for; 'u' starts four hex digits, 0 is no
// escape at all.
constexpr auto MakeShortEscapes() {
    std::array<char, 256> escapes{};
    escapes['"'] = '"';
    escapes['\\'] = '\\';
    escapes['/'] = '/';
    escapes['b'] = '\b';
    escapes['f'] = '\f';
    escapes['n'] = '\n';
    escapes['r'] = '\r';
    escapes['t'] = '\t';
    escapes['u'] = 'u';
    return escapes;
}
constexpr std::array<char, 256> ShortEscapes = MakeShortEscapes();

constexpr std::uint64_t EveryByte(std::uint8_t value) { return 0x0101010101010101ULL * value; }

std::uint64_t Load8(const char* p) {
    std::uint64_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return bytes;
}

// Marks with its top bit each of eight bytes that is a quote, a backslash, a control or
// non-ASCII. A borrow can also mark a plain byte, but only above a marked one, so the
// lowest mark is always exact.
std::uint64_t SpecialStringBytes(std::uint64_t bytes) {
    const std::uint64_t quote = bytes ^ EveryByte('"');
    const std::uint64_t backslash = bytes ^ EveryByte('\\');
    const std::uint64_t zeroOrBelow = ((quote - EveryByte(1)) & ~quote) | ((backslash - EveryByte(1)) & ~backslash) |
                                      ((bytes - EveryByte(0x20)) & ~bytes);
    return (zeroOrBelow | bytes) & EveryByte(0x80);
}

const char* SkipPlainStringBytes(const char* p, const char* end) {
    while (end - p >= 8) {
        const std::uint64_t special = SpecialStringBytes(Load8(p));
        if (special != 0) return p + std::countr_zero(special) / 8;
        p += 8;
    }
    while (p < end && PlainStringBytes[static_cast<unsigned char>(*p)]) ++p;
    return p;
}

// The quote that ends the string whose text starts at start, searching from p: the first
// one not escaped by an odd run of backslashes (a backslash inside an escape can only be
// the second of "\\"). The end when there is none.
const char* FindClosingQuote(const char* start, const char* p, const char* end) {
    for (;;) {
        const auto* quote = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
        if (quote == nullptr) return end;
        const char* backslashes = quote;
        while (backslashes > start && backslashes[-1] == '\\') --backslashes;
        if ((quote - backslashes) % 2 == 0) return quote;
        p = quote + 1;
    }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsPlainPathName(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_';
        if (!plain) return false;
    }
    return true;
}

// The error text reaches the log as one line of C text, so a name's control characters
// (C0, DEL and C1) are shown as escapes: a NUL would end the line and a line feed split it.
void AppendPathName(std::string& path, std::string_view name) {
    constexpr char HexDigits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < name.size(); ++i) {
        auto unit = static_cast<unsigned char>(name[i]);
        const bool c1 = unit == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) < 0xA0;
        if (c1) unit = static_cast<unsigned char>(name[++i]);
        if (unit < 0x20 || unit == 0x7F || c1) {
            const char escape[] = {'\\', 'u', '0', '0', HexDigits[unit >> 4], HexDigits[unit & 0xF]};
            path.append(escape, sizeof escape);
        } else {
            path += static_cast<char>(unit);
        }
    }
}

}  // namespace

JsonReader::JsonReader(std::string_view text) : begin_(text.data()), end_(text.data() + text.size()), p_(begin_) {}

std::optional<AppSettings> JsonReader::ReadSettings() { return ReadRoot<AppSettings>(); }

std::optional<Workspace> JsonReader::ReadWorkspace() { return ReadRoot<Workspace>(); }

template <class T>
std::optional<T> JsonReader::ReadRoot() {
    SkipWhiteSpace();
    if (p_ == end_) Fail("The text holds no JSON value.");
    std::optional<T> document;
    if (Peek() == '{') {
        document.emplace();
        Read(*document);
    } else if (!TryLiteral("null")) {
        Fail("The root value must be an object or null.");
    }
    SkipWhiteSpace();
    if (p_ != end_) Fail("Only white space may follow the root value.");
    return document;
}

void JsonReader::Read(AppSettings& settings) {
    using N = JsonMemberNames;
    ReadObject(LoneSurrogates::Refuse, [&](std::string_view name) {
        if (name == N::AutoRestoreOnLogin) {
            settings.AutoRestoreOnLogin = ReadBool();
        } else if (name == N::ActiveWorkspaceId) {
            ReadString(settings.ActiveWorkspaceId);
        } else if (name == N::CaptureMode) {
            settings.CaptureMode = ReadEnum<CaptureMode>(EnumText::CaptureModeNames);
        } else if (name == N::Theme) {
            settings.Theme = ReadEnum<ThemeMode>(EnumText::ThemeModeNames);
        } else if (name == N::Language) {
            settings.Language = ReadEnum<AppLanguage>(EnumText::AppLanguageNames);
        } else if (name == N::CaptureIntervalSeconds) {
            settings.CaptureIntervalSeconds = ReadInt();
        } else if (name == N::RunWithHighestPrivileges) {
            settings.RunWithHighestPrivileges = ReadBool();
        } else if (name == N::MonitorChangeRestore) {
            settings.MonitorChangeRestore = ReadBool();
        } else if (name == N::AutoSwitchByMonitor) {
            settings.AutoSwitchByMonitor = ReadBool();
        } else if (name == N::IgnoredExeNames) {
            ReadStringList(settings.IgnoredExeNames);
        } else if (name == N::IgnoredClasses) {
            ReadStringList(settings.IgnoredClasses);
        } else if (name == N::NoRelaunchExeNames) {
            ReadStringList(settings.NoRelaunchExeNames);
        } else {
            return false;
        }
        return true;
    });
}

void JsonReader::Read(Workspace& workspace) {
    using N = JsonMemberNames;
    ReadObject(LoneSurrogates::Refuse, [&](std::string_view name) {
        if (name == N::SchemaVersion) {
            workspace.SchemaVersion = ReadInt();
        } else if (name == N::Id) {
            ReadString(workspace.Id);
        } else if (name == N::Name) {
            ReadString(workspace.Name);
        } else if (name == N::CreatedUtc) {
            workspace.CreatedUtc = ReadDateTime();
        } else if (name == N::UpdatedUtc) {
            workspace.UpdatedUtc = ReadDateTime();
        } else if (name == N::HotkeySlot) {
            workspace.HotkeySlot = ReadInt();
        } else if (name == N::Monitors) {
            ReadObjectList(workspace.Monitors);
        } else if (name == N::Windows) {
            ReadObjectList(workspace.Windows);
        } else {
            return false;
        }
        return true;
    });
}

void JsonReader::Read(MonitorInfoModel& monitor) {
    using N = JsonMemberNames;
    ReadObject(LoneSurrogates::Refuse, [&](std::string_view name) {
        if (name == N::StableId) {
            ReadString(monitor.StableId);
        } else if (name == N::DeviceName) {
            ReadString(monitor.DeviceName);
        } else if (name == N::BoundsVirtual) {
            ReadOptionalObject(monitor.BoundsVirtual);
        } else if (name == N::WorkAreaVirtual) {
            ReadOptionalObject(monitor.WorkAreaVirtual);
        } else if (name == N::Dpi) {
            monitor.Dpi = ReadInt();
        } else if (name == N::IsPrimary) {
            monitor.IsPrimary = ReadBool();
        } else {
            return false;
        }
        return true;
    });
}

// The computed members ("width", "centerX", ...) are skipped like unknown ones.
void JsonReader::Read(RectModel& rect) {
    using N = JsonMemberNames;
    ReadObject(LoneSurrogates::Refuse, [&](std::string_view name) {
        if (name == N::Left) {
            rect.Left = ReadInt();
        } else if (name == N::Top) {
            rect.Top = ReadInt();
        } else if (name == N::Right) {
            rect.Right = ReadInt();
        } else if (name == N::Bottom) {
            rect.Bottom = ReadInt();
        } else {
            return false;
        }
        return true;
    });
}

void JsonReader::Read(WindowEntry& entry) {
    using N = JsonMemberNames;
    ReadObject(LoneSurrogates::Refuse, [&](std::string_view name) {
        if (name == N::MatchKey) {
            ReadOptionalObject(entry.MatchKey);
        } else if (name == N::Launch) {
            ReadOptionalObject(entry.Launch);
        } else if (name == N::Placement) {
            ReadOptionalObject(entry.Placement);
        } else if (name == N::InstanceHint) {
            entry.InstanceHint = ReadInt();
        } else if (name == N::Title) {
            ReadString(entry.Title);
        } else if (name == N::LastSeenUtc) {
            entry.LastSeenUtc = ReadDateTime();
        } else if (name == N::Restorable) {
            entry.Restorable = ReadBool();
        } else {
            return false;
        }
        return true;
    });
}

void JsonReader::Read(WindowMatchKey& key) {
    using N = JsonMemberNames;
    ReadObject(LoneSurrogates::Refuse, [&](std::string_view name) {
        if (name == N::ExePath) {
            ReadString(key.ExePath);
        } else if (name == N::ExeName) {
            ReadString(key.ExeName);
        } else if (name == N::WindowClass) {
            ReadString(key.WindowClass);
        } else if (name == N::Aumid) {
            ReadString(key.Aumid);
        } else if (name == N::TitlePattern) {
            ReadString(key.TitlePattern);
        } else if (name == N::ArgsHint) {
            ReadString(key.ArgsHint);
        } else {
            return false;
        }
        return true;
    });
}

void JsonReader::Read(LaunchInfo& launch) {
    using N = JsonMemberNames;
    ReadObject(LoneSurrogates::Refuse, [&](std::string_view name) {
        if (name == N::Type) {
            launch.Type = ReadEnum<LaunchType>(EnumText::LaunchTypeNames);
        } else if (name == N::ExePath) {
            ReadString(launch.ExePath);
        } else if (name == N::Args) {
            ReadString(launch.Args);
        } else if (name == N::WorkingDir) {
            ReadString(launch.WorkingDir);
        } else if (name == N::Aumid) {
            ReadString(launch.Aumid);
        } else {
            return false;
        }
        return true;
    });
}

void JsonReader::Read(PlacementInfo& placement) {
    using N = JsonMemberNames;
    ReadObject(LoneSurrogates::Refuse, [&](std::string_view name) {
        if (name == N::MonitorStableId) {
            ReadString(placement.MonitorStableId);
        } else if (name == N::State) {
            placement.State = ReadEnum<WindowStateKind>(EnumText::WindowStateKindNames);
        } else if (name == N::NormalRectInMonitor) {
            ReadOptionalObject(placement.NormalRectInMonitor);
        } else if (name == N::DpiAtCapture) {
            placement.DpiAtCapture = ReadInt();
        } else {
            return false;
        }
        return true;
    });
}

// applyMember reads the value of a member it knows and returns true, or returns false
// and leaves the value to be skipped.
template <class ApplyMember>
void JsonReader::ReadObject(LoneSurrogates namesRule, ApplyMember&& applyMember) {
    ReadSequence('}', "Expected ',' or '}' after the member value.", [&](std::int64_t) {
        if (Peek() != '"') Fail("Expected a member name in double quotes.");
        const std::string_view name = ReadMemberName(namesRule);
        SkipWhiteSpace();
        if (Peek() != ':') Fail("Expected ':' after the member name.");
        ++p_;
        SkipWhiteSpace();
        if (!applyMember(name)) SkipValue();
    });
}

template <class ReadElement>
void JsonReader::ReadArray(ReadElement&& readElement) {
    ReadSequence(']', "Expected ',' or ']' after the array element.", [&](std::int64_t index) {
        path_[depth_].Index = index;
        readElement();
    });
}

// The items between the bracket at p_ and its closing one, separated by commas; readItem
// reads the item at p_ and is given its index.
template <class ReadItem>
void JsonReader::ReadSequence(char close, std::string_view afterItemFailure, ReadItem&& readItem) {
    Enter();
    ++p_;
    SkipWhiteSpace();
    if (Peek() == close) {
        ++p_;
        Leave();
        return;
    }
    for (std::int64_t index = 0;; ++index) {
        readItem(index);
        SkipWhiteSpace();
        const char next = Peek();
        if (next == ',') {
            ++p_;
            SkipWhiteSpace();
            continue;
        }
        if (next != close) Fail(afterItemFailure);
        ++p_;
        break;
    }
    Leave();
}

bool JsonReader::ReadBool() {
    if (TryLiteral("true")) return true;
    if (TryLiteral("false")) return false;
    Fail("The value must be true or false.");
}

std::int32_t JsonReader::ReadInt() {
    const char* const start = p_;
    const bool negative = Peek() == '-';
    if (negative) ++p_;
    if (!IsDigit(Peek())) FailAt(start, "The value must be an integer number.");
    std::uint64_t magnitude = 0;
    if (*p_ == '0') {
        ++p_;
        if (IsDigit(Peek())) FailAt(start, "A number may not have leading zeros.");
    } else {
        int digits = 0;
        while (IsDigit(Peek())) {
            if (++digits <= 11) magnitude = magnitude * 10 + static_cast<unsigned>(*p_ - '0');
            ++p_;
        }
        if (digits > 11) magnitude = UINT64_MAX;
    }
    const char next = Peek();
    if (next == '.' || next == 'e' || next == 'E')
        FailAt(start, "The number must be an integer without fraction or exponent.");
    if (magnitude > (negative ? 2147483648ULL : 2147483647ULL))
        FailAt(start, "The number is outside the 32-bit range.");
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                              : static_cast<std::int64_t>(magnitude));
}

template <class Enum>
Enum JsonReader::ReadEnum(EnumText::Names names) {
    const char first = Peek();
    if (first == '-' || IsDigit(first)) return static_cast<Enum>(ReadInt());
    if (first != '"') Fail("The value must be a member name or an integer number.");
    const char* const start = p_;
    const std::optional<std::int32_t> value = EnumText::Parse(ReadStringText(LoneSurrogates::Refuse), names);
    if (!value) FailAt(start, "The text names no member of the enumeration.");
    return static_cast<Enum>(*value);
}

DateTimeOffset JsonReader::ReadDateTime() {
    if (Peek() != '"') Fail("The value must be a date-time string.");
    const char* const start = p_;
    const std::optional<DateTimeOffset> value = DateTimeText::Parse(ReadStringText(LoneSurrogates::Refuse));
    if (!value) FailAt(start, "The text is not a valid date-time.");
    return *value;
}

void JsonReader::ReadString(OptString& target) {
    if (Peek() == '"') {
        target.emplace(ReadStringText(LoneSurrogates::Refuse));
    } else if (TryLiteral("null")) {
        target.reset();
    } else {
        Fail("The value must be a string or null.");
    }
}

void JsonReader::ReadStringList(StringList& target) {
    ReadList(target, [this](OptString& element) { ReadString(element); });
}

template <class T>
void JsonReader::ReadOptionalObject(std::optional<T>& target) {
    if (Peek() == '{') {
        Read(target.emplace());
    } else if (TryLiteral("null")) {
        target.reset();
    } else {
        Fail("The value must be an object or null.");
    }
}

template <class T>
void JsonReader::ReadObjectList(ObjectList<T>& target) {
    ReadList(target, [this](std::shared_ptr<T>& element) {
        if (Peek() == '{') {
            element = std::make_shared<T>();
            Read(*element);
        } else if (!TryLiteral("null")) {
            Fail("The element must be an object or null.");
        }
    });
}

// An array or null; readElement reads each element into the place made for it at the end.
template <class Element, class ReadElement>
void JsonReader::ReadList(std::optional<std::vector<Element>>& target, ReadElement&& readElement) {
    if (TryLiteral("null")) {
        target.reset();
        return;
    }
    if (Peek() != '[') Fail("The value must be an array or null.");
    std::vector<Element> list;
    ReadArray([&] { readElement(list.emplace_back()); });
    target = std::move(list);
}

void JsonReader::SkipValue() {
    switch (Peek()) {
        case '{':
            ReadObject(LoneSurrogates::Replace, [](std::string_view) { return false; });
            return;
        case '[':
            ReadArray([this] { SkipValue(); });
            return;
        case '"':
            ReadStringText(LoneSurrogates::Replace);
            return;
        case 't':
            ExpectLiteral("true");
            return;
        case 'f':
            ExpectLiteral("false");
            return;
        case 'n':
            ExpectLiteral("null");
            return;
        default:
            SkipNumber();
    }
}

// number = [ "-" ] ( "0" / 1-9 *DIGIT ) [ "." 1*DIGIT ] [ ( "e" / "E" ) [ "+" / "-" ] 1*DIGIT ]
void JsonReader::SkipNumber() {
    const char* const start = p_;
    if (Peek() == '-') ++p_;
    if (!IsDigit(Peek())) FailAt(start, "Expected a JSON value.");
    if (*p_++ == '0') {
        if (IsDigit(Peek())) FailAt(start, "A number may not have leading zeros.");
    } else {
        while (IsDigit(Peek())) ++p_;
    }
    if (Peek() == '.') {
        ++p_;
        if (!IsDigit(Peek())) Fail("Expected a digit after the decimal point.");
        while (IsDigit(Peek())) ++p_;
    }
    if (Peek() == 'e' || Peek() == 'E') {
        ++p_;
        if (Peek() == '+' || Peek() == '-') ++p_;
        if (!IsDigit(Peek())) Fail("Expected a digit in the exponent.");
        while (IsDigit(Peek())) ++p_;
    }
}

std::string_view JsonReader::ReadMemberName(LoneSurrogates rule) {
    const char* const nameStart = p_ + 1;
    const std::string_view name = ReadStringText(rule);
    path_[depth_] = PathFrame{std::string_view(nameStart, static_cast<std::size_t>(p_ - 1 - nameStart)), -1};
    return name;
}

// The text of the string at p_ with its escapes resolved: a view of the document itself
// when it has no escape, else of the scratch buffer (valid until the next string).
std::string_view JsonReader::ReadStringText(LoneSurrogates rule) {
    const char* const start = p_ + 1;
    const char* const stop = SkipPlainStringBytes(start, end_);
    if (stop < end_ && *stop == '"') {
        p_ = stop + 1;
        return {start, static_cast<std::size_t>(stop - start)};
    }
    return ReadEscapedStringText(start, stop, rule);
}

// Resolving an escape never lengthens the text, so the raw length up to the closing quote
// bounds the result and the buffer is sized once.
std::string_view JsonReader::ReadEscapedStringText(const char* start, const char* stop, LoneSurrogates rule) {
    const char* const close = FindClosingQuote(start, stop, end_);
    scratch_.resize(static_cast<std::size_t>(close - start));
    char* const text = scratch_.data();
    std::memcpy(text, start, static_cast<std::size_t>(stop - start));
    char* out = text + (stop - start);
    const char* p = stop;
    while (p < close) {
        const auto c = static_cast<unsigned char>(*p);
        if (PlainStringBytes[c]) {
            const char* const run = p;
            p = SkipPlainStringBytes(p, close);
            std::memcpy(out, run, static_cast<std::size_t>(p - run));
            out += p - run;
        } else if (c == '\\') {
            p = DecodeEscape(p, out, rule);
        } else if (c < 0x20) {
            FailAt(p, "A control character must be escaped in a string.");
        } else {
            char32_t codePoint = 0;
            const int length = Utf8Sequence::Decode(reinterpret_cast<const unsigned char*>(p),
                                                    reinterpret_cast<const unsigned char*>(close), codePoint);
            if (length < 0) FailAt(p, "The string is not valid UTF-8.");
            std::memcpy(out, p, static_cast<std::size_t>(length));
            out += length;
            p += length;
        }
    }
    if (close == end_) FailAt(end_, "The string has no closing quote.");
    p_ = close + 1;
    return {text, static_cast<std::size_t>(out - text)};
}

// Resolves the escape at p (its backslash) into out; returns the position after it.
const char* JsonReader::DecodeEscape(const char* p, char*& out, LoneSurrogates rule) const {
    const char* const start = p;
    if (end_ - p < 2) FailAt(start, "The string has no closing quote.");
    const char shortForm = ShortEscapes[static_cast<unsigned char>(p[1])];
    if (shortForm == 0) FailAt(start, "The string holds an invalid escape sequence.");
    if (shortForm != 'u') {
        *out++ = shortForm;
        return p + 2;
    }
    const auto readUnit = [&](const char* at) {
        if (end_ - at < 6 || at[0] != '\\' || at[1] != 'u') return -1;
        int unit = 0;
        for (int i = 2; i < 6; ++i) {
            const int digit = HexValue(at[i]);
            if (digit < 0) return -2;
            unit = unit * 16 + digit;
        }
        return unit;
    };
    const int unit = readUnit(p);
    if (unit < 0) FailAt(start, "A \\u escape needs four hexadecimal digits.");
    p += 6;
    char32_t codePoint = static_cast<char32_t>(unit);
    if (Utf16Units::IsHighSurrogate(codePoint)) {
        const int low = readUnit(p);
        if (low == -2) FailAt(p, "A \\u escape needs four hexadecimal digits.");
        if (low >= 0 && Utf16Units::IsLowSurrogate(static_cast<char32_t>(low))) {
            codePoint = Utf16Units::Combine(codePoint, static_cast<char32_t>(low));
            p += 6;
        }
    }
    if (Utf16Units::IsSurrogate(codePoint)) {
        if (rule == LoneSurrogates::Refuse) {
            FailAt(start, Utf16Units::IsLowSurrogate(codePoint)
                              ? "The string holds a low surrogate without its high surrogate."
                              : "The string holds a high surrogate without its low surrogate.");
        }
        codePoint = Utf16Units::ReplacementCharacter;
    }
    out = Utf8Sequence::Encode(codePoint, out);
    return p;
}

void JsonReader::ExpectLiteral(std::string_view literal) {
    if (!TryLiteral(literal)) Fail("Expected a JSON value.");
}

bool JsonReader::TryLiteral(std::string_view literal) {
    if (static_cast<std::size_t>(end_ - p_) < literal.size() || std::memcmp(p_, literal.data(), literal.size()) != 0) {
        return false;
    }
    p_ += literal.size();
    return true;
}

// The indented layout puts CR LF and a run of spaces between tokens: eight bytes at a time
// tell how many spaces lead. Anything else goes byte by byte.
void JsonReader::SkipWhiteSpace() {
    static_assert(std::endian::native == std::endian::little);
    const char* p = p_;
    while (p < end_ && static_cast<unsigned char>(*p) <= ' ') {
        if (end_ - p >= 2 && p[0] == '\r' && p[1] == '\n') p += 2;
        while (end_ - p >= 8) {
            const std::uint64_t notSpaces = Load8(p) ^ EveryByte(' ');
            if (notSpaces != 0) {
                p += std::countr_zero(notSpaces) / 8;
                break;
            }
            p += 8;
        }
        if (p == end_ || (*p != ' ' && *p != '\n' && *p != '\r' && *p != '\t')) break;
        ++p;
    }
    p_ = p;
}

char JsonReader::Peek() const { return p_ < end_ ? *p_ : '\0'; }

void JsonReader::Enter() {
    if (depth_ == MaxDepth) Fail("Objects and arrays nest deeper than 64 levels.");
    ++depth_;
    path_[depth_] = PathFrame{};
}

void JsonReader::Leave() { --depth_; }

void JsonReader::Fail(std::string_view reason) const { FailAt(p_, reason); }

void JsonReader::FailAt(const char* position, std::string_view reason) const {
    std::int64_t line = 0;
    const char* lineStart = begin_;
    for (const char* p = begin_; p < position; ++p) {
        if (*p == '\n') {
            ++line;
            lineStart = p + 1;
        }
    }
    throw JsonException(std::string(reason) + " Path: " + Path() + " | LineNumber: " + std::to_string(line) +
                        " | BytePositionInLine: " + std::to_string(position - lineStart) + ".");
}

std::string JsonReader::Path() const {
    std::string path = "$";
    for (int depth = 1; depth <= depth_; ++depth) {
        const PathFrame& frame = path_[depth];
        if (frame.Index >= 0) {
            path += '[' + std::to_string(frame.Index) + ']';
        } else if (frame.RawName.data() != nullptr) {
            std::string name;
            for (const char* p = frame.RawName.data(); p < frame.RawName.data() + frame.RawName.size();) {
                if (*p == '\\') {
                    char resolved[4];
                    char* out = resolved;
                    p = DecodeEscape(p, out, LoneSurrogates::Replace);
                    name.append(resolved, out);
                } else {
                    name += *p++;
                }
            }
            if (IsPlainPathName(name)) {
                path += '.';
                path += name;
            } else {
                path += "['";
                AppendPathName(path, name);
                path += "']";
            }
        }
    }
    return path;
}

}  // namespace quorvane
