// Pinyin initials of Chinese texts, for type-ahead search in pick lists.
// Works on the GB2312 code of each character (lead byte * 256 + trail
// byte): the level-1 characters are ordered by pronunciation, so a code
// range gives the initial. Level-2 characters and GBK extensions have none.
#pragma once

#include <QString>

namespace mes {

// The initial ('A'..'Z') of the double-byte GBK character LEAD TRAIL, or 0
// when its code lies in no range (there are none for I, U and V).
char pinyinInitial(unsigned char lead, unsigned char trail);

// One character per character of TEXT: a Chinese character gives its
// initial, or the character U+0000 when it has none; any other character is
// kept, a..z upper-cased.
QString pinyinInitials(const QString& text);

}  // namespace mes
