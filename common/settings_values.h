// Settings kept per PC, where the registry key "\Software\T.O.V\<key>" was:
// QSettings of the organisation "T.O.V", one settings file (or registry
// key, on Windows) per key, the same value names and texts.
#pragma once

#include <QString>

namespace mes {

inline constexpr char kSettingsOrganisation[] = "T.O.V";
// Grid column choices, one value per user and grid ("SetCol_<user>_<grid>").
inline constexpr char kColumnChoiceKey[] = "Ombri";
// The login's last account, value "LastUser".
inline constexpr char kLoginKey[] = "Vardel";

// The text of value NAME under KEY; empty when the value is missing or the
// settings cannot be read.
QString readSettingText(const QString& key, const QString& name);

// Stores TEXT as value NAME under KEY. Settings that cannot be written are
// left as they are, without a report: they are conveniences, never data.
void writeSettingText(const QString& key, const QString& name, const QString& text);

// readSettingText() and writeSettingText() of the column choices.
QString regReadString(const QString& name);
void regWriteString(const QString& name, const QString& text);

}  // namespace mes
