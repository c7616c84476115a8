#pragma once

#include <string>
#include <vector>

namespace quorvane {

// Pairs of texts from many scripts that are equal ignoring case, or not, by the simple
// upper-case mapping; the text helpers and the window matcher are both held to them.
struct IgnoreCaseRow {
    const char* name;
    std::string a;
    std::string b;
    bool equal;
};

inline const std::vector<IgnoreCaseRow>& IgnoreCaseRows() {
    static const std::vector<IgnoreCaseRow> rows = {
        {"ascii", "Explorer.EXE", "explorer.exe", true},
        {"latin-1", "Café.exe", "CAFÉ.EXE", true},
        {"latin extended-b", "ƀǆǅ", "ɃǄǄ", true},
        {"vietnamese", "tiếng việt ạ.exe", "TIẾNG VIỆT Ạ.EXE", true},
        {"armenian", "հայերեն", "ՀԱՅԵՐԵՆ", true},
        {"cherokee small letters", "ꭰꮿ", "ᎠᏯ", true},
        {"fullwidth latin", "ａｐｐ.ｅｘｅ", "ＡＰＰ.ＥＸＥ", true},
        {"deseret beyond the basic plane", "\U00010428\U0001044F.exe", "\U00010400\U00010427.EXE", true},
        {"adlam at the end of the mappings", "\U0001E922\U0001E943", "\U0001E900\U0001E921", true},
        {"deseret letters that differ", "\U00010428", "\U00010401", false},
        {"dotless i is not I", "ı", "I", false},
        {"long s is not S", "ſ", "S", false},
        {"k is not the kelvin sign", "k", "\u212A", false},
        {"sharp s has no simple upper case", "ß", "ẞ", false},
        {"malformed bytes are one replacement each", "a\x80", "A\xFF", true},
    };
    return rows;
}

}  // namespace quorvane
